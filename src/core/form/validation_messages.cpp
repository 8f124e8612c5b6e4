#include "core/form/validation_messages.h"

#include "core/helper/string_extension.h"

QString validationMessage(const FormError& error, const QString& title)
{
    // A star after a title marks a field that may stay empty; it is no part of the
    // field's name in a sentence ("Password must be…", not "Password* must be…").
    QString name = title.trimmed();
    if (name.endsWith(QLatin1Char('*')))
        name = name.chopped(1).trimmed();
    const QString subject = toCapitalized(name);
    if (error.key == QLatin1String("required"))
        return subject + QStringLiteral(" cannot be empty");
    if (error.key == QLatin1String("email"))
        return QStringLiteral("Email is not valid");
    if (error.key == QLatin1String("minLength"))
        return subject + QStringLiteral(" must be at least ")
            + error.detail.value(QStringLiteral("requiredLength")).toString() + QStringLiteral(" characters long");
    if (error.key == QLatin1String("mustMatch"))
        return subject + QStringLiteral(" does not match");
    if (error.key == QLatin1String("isbn"))
        return error.detail.value(QStringLiteral("problem")).toString();
    // Refused when a form is saved, beyond the catalogue's rules.
    if (error.key == QLatin1String("wholeNumber"))
        return subject + QStringLiteral(" must be a whole number");
    if (error.key == QLatin1String("returnAfterStart"))
        return subject + QStringLiteral(" must be a day after the start date");
    if (error.key == QLatin1String("unreadableFile"))
        return subject + QStringLiteral(": the picked file can no longer be read");
    if (error.key == QLatin1String("notAnImage"))
        return subject + QStringLiteral(": the picked file is not a PNG, JPEG or WebP picture");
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
