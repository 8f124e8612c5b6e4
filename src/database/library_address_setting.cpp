/*
 * Keeps the library address and its CA file in the settings file, which is opened anew for each
 * read or store.
 */
#include "database/library_address_setting.h"

#include "database/settings_file.h"

namespace {
const QString addressKey = QStringLiteral("library/address");
const QString caFileKey = QStringLiteral("library/caFile");
}  // namespace

StoredLibraryAddress readStoredLibraryAddress()
{
    const auto settings = openSettingsFile();
    return {settings->value(addressKey).toString(), settings->value(caFileKey).toString()};
}

void storeLibraryAddress(const StoredLibraryAddress& stored)
{
    const auto settings = openSettingsFile();
    settings->setValue(addressKey, stored.address);
    // An empty CA file removes the key, so a path stored earlier does not stay in force beside the
    // new address.
    if (stored.caFile.isEmpty())
        settings->remove(caFileKey);
    else
        settings->setValue(caFileKey, stored.caFile);
    settings->sync();
}
