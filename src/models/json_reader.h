#pragma once

#include "models/decode_error.h"
#include "models/json.h"

#include <QString>
#include <optional>
#include <vector>

// Reads the fields of one JSON object for a record reader. Every failure names the
// record and the key; nothing is defaulted or repaired.
class JsonReader {
public:
    JsonReader(const Json& value, const char* recordName);

    // The value under key, or nullptr when the key is missing or null.
    const Json* find(const char* key) const;

    std::optional<int> optionalInt(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;
    QString requiredText(const char* key) const;
    int requiredInt(const char* key) const;

    template <class T> std::optional<T> optionalRecord(const char* key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        return T::fromJson(*v);
    }

    template <class T> std::optional<std::vector<T>> optionalList(const char* key) const
    {
        const Json* v = find(key);
        if (!v)
            return std::nullopt;
        return readList<T>(*v, key);
    }

    template <class T> std::vector<T> readList(const Json& list, const char* key) const
    {
        if (!list.is_array())
            fail(key, "must be a list");
        std::vector<T> out;
        out.reserve(list.size());
        for (const Json& element : list)
            out.push_back(T::fromJson(element));
        return out;
    }

    [[noreturn]] void fail(const char* key, const char* problem) const;

    static QString typeName(const Json& value);
    static int toInt(const Json& value, const char* recordName, const char* key);

private:
    const Json& m_object;
    const char* m_record;
};

inline QString textOf(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}
