// Reads and checks the fields of a request body. Each check records its
// messages under the field's name, in the order the checks run; throwIfAny()
// then ends the request with a 422 listing them all.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "api.h"
#include "date_text.h"

namespace sb {

// The largest whole number the client can read (its records hold 32-bit ints).
inline constexpr std::int64_t largestClientInteger = std::numeric_limits<std::int32_t>::max();

// Whether a text may span lines: names, e-mail addresses and passwords are one
// line; descriptions and addresses may hold tabs and line breaks.
enum class TextLines { One, Many };

class Validator {
public:
    explicit Validator(const Json& body)
        : m_body(body)
    {
    }

    // A text, trimmed; required ones must not be blank. The length counts
    // characters, not bytes; control characters are refused.
    std::optional<std::string> text(
        const std::string& field, bool required, std::size_t maxLength = 255, TextLines lines = TextLines::One);
    std::optional<std::string> email(const std::string& field);
    // A whole number given as a JSON number or a decimal text.
    std::optional<std::int64_t> integer(
        const std::string& field, bool required, std::int64_t minimum, std::int64_t maximum = largestClientInteger);
    std::optional<DateTimeValue> dateTime(const std::string& field, bool required);
    std::optional<bool> boolean(const std::string& field);
    // A list of record ids ("authors_id[]"); a single value counts as a list of one.
    std::vector<std::int64_t> idList(const std::string& field, const std::string& label);
    // A password of at least 8 characters equal to "<field>_confirmation".
    std::optional<std::string> password(const std::string& field, bool required);

    void fail(const std::string& field, const std::string& message);
    bool hasError(const std::string& field) const { return m_errors.contains(field); }
    bool ok() const { return m_errors.empty(); }
    void throwIfAny() const;

private:
    const Json* find(const std::string& field) const;
    const Json& m_body;
    Json m_errors = Json::object();
};

// "published_at" -> "published at", as the field is named in messages.
std::string fieldLabel(const std::string& field);
std::string trim(std::string_view text);
// Characters (code points) of a UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::size_t> characterCount(std::string_view text);
// The text with every letter in lower case (Unicode's simple mapping), for
// comparing names as a person reads them; bytes that are not UTF-8 stay as they are.
std::string foldCase(std::string_view text);
// Whether the text holds a C0 control character or DEL; tab, line feed and
// carriage return count only when `lines` is One.
bool hasControlCharacter(std::string_view text, TextLines lines);

}  // namespace sb
