/*
 * Writes item texts and reads their parts back by splitting at the full stop.
 */
#include "ui/pages/admin/form/item_text.h"

namespace ItemText {

QString of(std::optional<int> id, const std::optional<QString>& name)
{
    const QString number = id ? QString::number(*id) : QString();
    if (!name || name->isEmpty())
        return number + QLatin1Char('.');
    return number + QStringLiteral(". ") + *name;
}

std::optional<int> id(const QString& item)
{
    bool ok = false;
    // "12. Dune" gives 12; the lone "." of a record without id and name has nothing before the
    // stop, so there is no id.
    const int value = item.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString name(const QString& item)
{
    return item.section(QLatin1Char('.'), 1, 1);
}

}  // namespace ItemText
