/*
 * Gives the record readers checked access to the fields of one JSON object, turning a wrong shape
 * into a DecodeError. The optional getters go through find(), which treats null like a missing
 * key, while the required getters look the key up themselves and refuse null. Both kinds of
 * integer getter end in toInt(), which checks type and range before narrowing.
 */
#include "models/json_reader.h"

#include <limits>

// Only a reference to the value is kept, so the JSON must outlive the reader.
JsonReader::JsonReader(const Json& value, const char* recordName)
    : m_object(value)
    , m_record(recordName)
{
    if (!value.is_object())
        throw DecodeError(
            QStringLiteral("%1: expected a JSON object, got %2").arg(QString::fromLatin1(m_record), typeName(value)));
}

const Json* JsonReader::find(const char* key) const
{
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void JsonReader::fail(const char* key, const char* problem) const
{
    throw DecodeError(QStringLiteral("%1: \"%2\" %3")
                          .arg(QString::fromLatin1(m_record), QString::fromLatin1(key), QString::fromLatin1(problem)));
}

QString JsonReader::typeName(const Json& value)
{
    return QString::fromLatin1(value.type_name());
}

int JsonReader::toInt(const Json& value, const char* recordName, const char* key)
{
    auto problem = [&](const char* what) {
        return DecodeError(
            QStringLiteral("%1: \"%2\" %3")
                .arg(QString::fromLatin1(recordName), QString::fromLatin1(key), QString::fromLatin1(what)));
    };
    // A float such as 2.0 is refused here too, even though its value is whole.
    if (!value.is_number_integer())
        throw problem("must be an integer");
    // Unsigned values are compared as unsigned, before any cast: 3000000000 is above 2147483647
    // and is refused, where a plain cast to int would change its value.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
            throw problem("is out of range");
        return int(value.get<std::uint64_t>());
    }
    const auto n = value.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw problem("is out of range");
    return int(n);
}

std::optional<int> JsonReader::optionalInt(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    return toInt(*v, m_record, key);
}

std::optional<QString> JsonReader::optionalText(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "must be a text");
    return textOf(*v);
}

std::optional<bool> JsonReader::optionalBool(const char* key) const
{
    const Json* v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "must be true or false");
    return v->get<bool>();
}

QString JsonReader::requiredText(const char* key) const
{
    // Not find(), so that a key holding null is reported as "must be a text" and only an absent
    // key as "is missing".
    auto it = m_object.find(key);
    if (it == m_object.end())
        fail(key, "is missing");
    if (!it->is_string())
        fail(key, "must be a text");
    return textOf(*it);
}

int JsonReader::requiredInt(const char* key) const
{
    // A null value passes this lookup and is then refused by toInt().
    auto it = m_object.find(key);
    if (it == m_object.end())
        fail(key, "is missing");
    return toInt(*it, m_record, key);
}
