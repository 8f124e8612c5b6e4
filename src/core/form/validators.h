#pragma once

#include "core/form/form_value.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A validation error: its key and its detail (e.g. "requiredLength").
struct FormError {
    QString key;
    QVariantMap detail;
    bool operator==(const FormError&) const = default;
};

using Validator = std::function<std::optional<FormError>(const FormValue&)>;

namespace Validators {

// Fails for an absent value or text that is empty after trimming; any other
// present value (a list, even empty; picked files; a date) passes.
Validator required();
// Fails for present, non-empty text that is not an e-mail address.
Validator email();
// Fails for present text shorter than length code points (empty text included).
Validator minLength(int length);
// Fails for present, non-empty text that is not a good ISBN-10 or ISBN-13 (key
// "isbn", the problem in the detail under "problem").
Validator isbn();

// The e-mail rule on its own, as a whole-string match.
bool isEmailAddress(const QString& text);

}  // namespace Validators
