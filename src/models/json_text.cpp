#include "models/json_text.h"

#include "models/decode_error.h"

#include <vector>

namespace {

// Builds the value as nlohmann's own parser does, counting as it goes and stopping
// at the first thing past a limit. (A callback of the DOM parser would not do: the
// library scans the closed value's siblings after every call, so a list of n values
// costs n², and a 60 MB reply of empty objects held the window for minutes.)
class BoundedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit BoundedBuilder(Json& result)
        : m_dom(result, false)
    {
    }

    bool null() { return value() && m_dom.null(); }
    bool boolean(bool v) { return value() && m_dom.boolean(v); }
    bool number_integer(number_integer_t v) { return value() && m_dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return value() && m_dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return value() && m_dom.number_float(v, s); }
    bool string(string_t& v) { return value() && m_dom.string(v); }
    bool binary(binary_t& v) { return value() && m_dom.binary(v); }
    bool start_object(std::size_t n)
    {
        if (!open())
            return false;
        m_keys.push_back(0);
        return m_dom.start_object(n);
    }
    bool end_object()
    {
        m_keys.pop_back();
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n)
    {
        if (!open())
            return false;
        m_keys.push_back(0);
        return m_dom.start_array(n);
    }
    bool end_array()
    {
        m_keys.pop_back();
        --m_depth;
        return m_dom.end_array();
    }
    bool key(string_t& v)
    {
        // An object keeps its keys in order and looks each new one up among them.
        if (++m_keys.back() > maxJsonObjectKeys)
            return refuse(QStringLiteral("the JSON text has an object of more than %1 fields").arg(maxJsonObjectKeys));
        return m_dom.key(v);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    const std::optional<QString>& refusal() const { return m_refusal; }

private:
    bool value()
    {
        if (++m_values > maxJsonValues)
            return refuse(QStringLiteral("the JSON text holds more than %1 values").arg(maxJsonValues));
        return true;
    }
    bool open()
    {
        if (++m_depth > maxJsonDepth)
            return refuse(QStringLiteral("the JSON text is nested deeper than %1 levels").arg(maxJsonDepth));
        return value();
    }
    bool refuse(QString why)
    {
        m_refusal = std::move(why);
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    std::vector<std::size_t> m_keys;  // of each open object (lists count none)
    std::size_t m_values = 0;
    int m_depth = 0;
    std::optional<QString> m_refusal;
};

}  // namespace

Json parseJsonText(std::string_view text)
{
    Json result;
    BoundedBuilder builder(result);
    const bool complete = Json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.refusal())
        throw DecodeError(*builder.refusal());
    if (!complete) {
        // Not JSON. Reading it again without a callback (linear, and within the limits
        // up to the same fault) throws the library's own message for it.
        return Json::parse(text.begin(), text.end());
    }
    return result;
}
