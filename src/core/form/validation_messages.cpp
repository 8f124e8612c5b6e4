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
    return error.key;
}

QString validationMessage(const FormControl& control, const QString& title)
{
    if (control.valid() || !control.touched())
        return {};
    return validationMessage(control.errors().front(), title);
}
