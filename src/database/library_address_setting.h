#pragma once

#include <QString>

// The library address kept for the next runs, as the "Library address" dialog saved
// it: the API root and, for a library with its own authority, the CA file.
struct StoredLibraryAddress {
    QString address;  // empty: none stored
    QString caFile;  // empty: the system's authorities only
};

StoredLibraryAddress readStoredLibraryAddress();
void storeLibraryAddress(const StoredLibraryAddress& stored);
