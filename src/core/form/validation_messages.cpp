#include "core/form/validation_messages.h"

#include "core/helper/string_extension.h"

QString validationMessage(const FormError& error, const QString& title)
{
    const QString subject = toCapitalized(title);
    if (error.key == QLatin1String("required"))
        return subject + QStringLiteral(" cannot be empty");
    if (error.key == QLatin1String("email"))
        return QStringLiteral("Email is not valid");
    if (error.key == QLatin1String("minLength"))
        return subject + QStringLiteral(" must be at least ")
            + error.detail.value(QStringLiteral("requiredLength")).toString() + QStringLiteral(" characters long");
    if (error.key == QLatin1String("mustMatch"))
        return subject + QStringLiteral(" do not match");
    // Refused when a form is saved, beyond the catalogue's rules.
    if (error.key == QLatin1String("wholeNumber"))
        return subject + QStringLiteral(" must be a whole number");
    if (error.key == QLatin1String("unreadableFile"))
        return subject + QStringLiteral(": the picked file can no longer be read");
    if (error.key == QLatin1String("notAnImage"))
        return subject + QStringLiteral(": the picked file is not an image");
    if (error.key == QLatin1String("fileTooLarge"))
        return subject + QStringLiteral(": the picked file is larger than 5 MiB");
    return error.key;
}

QString validationMessage(const FormControl& control, const QString& title)
{
    if (control.valid() || !control.touched())
        return {};
    return validationMessage(control.errors().front(), title);
}
