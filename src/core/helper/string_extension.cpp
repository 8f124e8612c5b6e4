/*
 * Upper-cases the first code unit and lower-cases the rest, so inner capitals are lost.
 */
#include "core/helper/string_extension.h"

namespace StringExtension {

QString toCapitalized(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.left(1).toUpper() + text.mid(1).toLower();
}

}  // namespace StringExtension
