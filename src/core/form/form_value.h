#pragma once

#include "models/date_time.h"

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// An image file chosen with the file picker.
struct PickedFile {
    QString name;  // the file name as shown
    QString path;  // where to read it from
    bool operator==(const PickedFile&) const = default;
};
using PickedFiles = std::vector<PickedFile>;

// The value of a form control: absent until set, then text, a list of texts (a
// multiple select), a date (a local midnight) or picked files.
using FormValue = std::variant<std::monostate, QString, QStringList, DateTime, PickedFiles>;

inline bool isAbsent(const FormValue& v)
{
    return std::holds_alternative<std::monostate>(v);
}
