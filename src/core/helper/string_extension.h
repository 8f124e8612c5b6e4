#pragma once

#include <QString>

namespace StringExtension {

// Empty stays empty; otherwise the first code unit in upper case and the rest in
// lower case ("aDMIN" -> "Admin"). Works on UTF-16 code units, not graphemes.
QString toCapitalized(const QString& text);

}  // namespace StringExtension

using StringExtension::toCapitalized;
