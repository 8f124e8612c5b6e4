#pragma once

#include "models/json.h"

#include <QString>
#include <optional>
#include <vector>

// Writer helpers: an absent field is written as JSON null, a nested record as its
// own JSON form.
inline Json jsonValue(const QString& v)
{
    return v.toStdString();
}
inline Json jsonValue(int v)
{
    return v;
}
inline Json jsonValue(bool v)
{
    return v;
}
template <class T> Json jsonValue(const T& record) requires requires
{
    record.toJson();
}
{
    return record.toJson();
}
template <class T> Json jsonValue(const std::vector<T>& list)
{
    Json array = Json::array();
    for (const auto& e : list)
        array.push_back(jsonValue(e));
    return array;
}
template <class T> Json jsonValue(const std::optional<T>& v)
{
    return v ? jsonValue(*v) : Json(nullptr);
}
