/*
 * Makes the validators that form controls run on their values. Each factory returns a function
 * that gives nothing for a good value, or an error whose key and details validationMessage turns
 * into text. Apart from required, they let an absent value pass, so optional fields can use them
 * alone.
 */
#include "core/form/validators.h"

#include "core/form/isbn_check.h"

#include <QRegularExpression>

namespace Validators {

Validator required()
{
    return [](const FormValue& v) -> std::optional<FormError> {
        if (isAbsent(v))
            return FormError{QStringLiteral("required"), {}};
        // Text of blanks alone counts as missing. Values of other types are not looked into and
        // pass once they are set.
        if (const auto* text = std::get_if<QString>(&v); text && text->trimmed().isEmpty())
            return FormError{QStringLiteral("required"), {}};
        return std::nullopt;
    };
}

bool isEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(([^<>()[\]\\.,;:\s@\"]+(\.[^<>()[\]\\.,;:\s@\"]+)*)|(\".+\"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"));
    return pattern.match(text).hasMatch();
}

Validator email()
{
    return [](const FormValue& v) -> std::optional<FormError> {
        const auto* text = std::get_if<QString>(&v);
        if (!text || text->isEmpty() || isEmailAddress(*text))
            return std::nullopt;
        return FormError{QStringLiteral("email"), {}};
    };
}

Validator minLength(int length)
{
    return [length](const FormValue& v) -> std::optional<FormError> {
        const auto* text = std::get_if<QString>(&v);
        if (!text)
            return std::nullopt;
        // Counts code points, not UTF-16 units, so an emoji stored as a surrogate pair is one
        // character. Empty text counts as 0 and is not exempt.
        const int actual = int(text->toUcs4().size());
        if (actual >= length)
            return std::nullopt;
        return FormError{QStringLiteral("minLength"),
            {{QStringLiteral("requiredLength"), length}, {QStringLiteral("actualLength"), actual}}};
    };
}

Validator isbn()
{
    return [](const FormValue& v) -> std::optional<FormError> {
        const auto* text = std::get_if<QString>(&v);
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        // Only the verdict is used; the control keeps the text as typed, not the 13-digit form.
        const IsbnCheck check = checkIsbn(text->trimmed());
        if (check.isbn13)
            return std::nullopt;
        return FormError{QStringLiteral("isbn"), {{QStringLiteral("problem"), check.problem}}};
    };
}

}  // namespace Validators
