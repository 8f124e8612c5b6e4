#pragma once

#include <QString>
#include <optional>

// The texts by which the selects of the administration forms offer records:
// "12. Name" (the id in decimal, a full stop, a blank, the name). A record without a
// name is offered as its id alone ("7.").
namespace ItemText {

QString of(std::optional<int> id, const std::optional<QString>& name);

// The id read back: the digits before the first full stop; nothing when they are
// not a number.
std::optional<int> id(const QString& item);

// The name read back: the piece between the first and second full stop, unchanged
// (so it keeps the blank after the first one); empty when there is none.
QString name(const QString& item);

}  // namespace ItemText
