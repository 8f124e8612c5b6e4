/*
 * Reads single fields out of a JSON request body and hands back typed values, gathering messages
 * for the client instead of stopping at the first bad field. Each Validator reader looks its field
 * up with find(), checks type, content and range in turn and returns at the first failed check, so
 * one call records at most one message. An empty result may mean absent or refused; m_errors tells
 * which. Callers therefore run their readers first and call throwIfAny() before they use the
 * values. The text checks rest on decodeAt(), which reads UTF-8 one code point at a time.
 */
#include "validation.h"

#include <algorithm>
#include <charconv>
#include <locale.h>
#include <utility>
#include <wctype.h>

namespace sb {

std::string fieldLabel(const std::string& field)
{
    // Works on a copy: messages are filed under the field's own name, so the caller's string must
    // keep its underscores.
    std::string label = field;
    for (char& c : label)
        if (c == '_')
            c = ' ';
    return label;
}

std::string trim(std::string_view text)
{
    // The blanks are spelled out because isspace() follows the locale and is undefined for
    // negative values, which UTF-8 bytes have where char is signed.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

namespace {

// The code point that starts at `text[i]` and its length in bytes, or nullopt
// when the bytes there are not valid UTF-8.
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    // The first byte fixes the length. 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could
    // only start overlong forms, and 0xF5 upwards would pass U+10FFFF, so these end in nullopt.
    if (lead < 0x80) {
        length = 1;
        point = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A character cut off by the end of the text; tested before the loop, which would otherwise
    // read past the end.
    if (i + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each further byte adds six bits: "é" is C3 A9, so 0x03 becomes 0xC0 and, with 0x29,
        // 0xE9.
        point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and points beyond Unicode.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    // Two-byte forms need no overlong test, as their lead starts at 0xC2. E0 80 AF would give 0x2F
    // in three bytes and is refused here.
    if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return std::nullopt;
    return std::pair{point, length};
}

// The reverse of decodeAt(): 0xE9 becomes C3 A9. It checks nothing, so the point must already be a
// valid one.
void appendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

char32_t lowerCase(char32_t point)
{
    if (point < 0x80)
        return point >= 'A' && point <= 'Z' ? point - 'A' + 'a' : point;
    // The C library's Unicode tables, through a locale object of our own: the
    // process's locale stays as it is. C.UTF-8 is built into glibc.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    // Without that locale only A to Z are folded; other letters then compare by exact case.
    if (!unicode)
        return point;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), unicode));
}

}  // namespace

std::optional<std::size_t> characterCount(std::string_view text)
{
    std::size_t count = 0;
    // The header counts characters while the body moves on by bytes, so "é" adds one to the count
    // and two to i. An empty text gives 0, not nullopt.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto decoded = decodeAt(text, i);
        if (!decoded)
            return std::nullopt;
        i += decoded->second;
    }
    return count;
}

std::string foldCase(std::string_view text)
{
    std::string out;
    // Only a first guess: the lower-case form of a letter can take a different number of bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decodeAt(text, i);
        if (!decoded) {
            out += text[i++];  // a stray byte is compared as it is
            continue;
        }
        appendUtf8(out, lowerCase(decoded->first));
        i += decoded->second;
    }
    return out;
}

bool hasControlCharacter(std::string_view text, TextLines lines)
{
    // Looking at single bytes is enough, since every byte of a longer UTF-8 character is 0x80 or
    // above and can't be mistaken for a control character.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool lineBreakOrTab = c == '\t' || c == '\n' || c == '\r';
        if ((byte < 0x20 || byte == 0x7F) && !(lines == TextLines::Many && lineBreakOrTab))
            return true;
    }
    return false;
}

// A JSON null counts as a missing field. The pointer leads into the request body, which the
// Validator only refers to, so the body must outlive both.
const Json* Validator::find(const std::string& field) const
{
    const auto it = m_body.find(field);
    if (it == m_body.end() || it->is_null())
        return nullptr;
    return &*it;
}

void Validator::fail(const std::string& field, const std::string& message)
{
    // The first message for a field creates its list, later ones are appended; from then on
    // hasError() is true for it.
    m_errors[field].push_back(message);
}

void Validator::throwIfAny() const
{
    if (!m_errors.empty())
        throw ValidationFailed(m_errors);
}

std::optional<std::string> Validator::text(
    const std::string& field, bool required, std::size_t maxLength, TextLines lines)
{
    const Json* value = find(field);
    if (value && !value->is_string()) {
        fail(field, "The " + fieldLabel(field) + " must be a string.");
        return std::nullopt;
    }
    // Missing, null and blank all become the empty string here. Trimming comes before the checks
    // below, so a trailing line break is no control character and outer blanks don't use up the
    // length.
    std::string result = value ? trim(value->get<std::string>()) : std::string();
    if (result.empty()) {
        if (required)
            fail(field, "The " + fieldLabel(field) + " field is required.");
        return std::nullopt;
    }
    const auto characters = characterCount(result);
    if (!characters) {
        fail(field, "The " + fieldLabel(field) + " must be valid UTF-8 text.");
        return std::nullopt;
    }
    if (hasControlCharacter(result, lines)) {
        fail(field, "The " + fieldLabel(field) + " must not contain control characters.");
        return std::nullopt;
    }
    // The limit itself is allowed: with 255, a text of 255 "é" passes although it has 510 bytes.
    if (*characters > maxLength) {
        fail(field,
            "The " + fieldLabel(field) + " must not be greater than " + std::to_string(maxLength) + " characters.");
        return std::nullopt;
    }
    return result;
}

std::optional<std::string> Validator::email(const std::string& field)
{
    auto value = text(field, true);
    // text() has already recorded why, so no second message is added.
    if (!value)
        return std::nullopt;
    // One "@" with text on both sides and a dot in the domain; no blanks.
    const auto at = value->find('@');
    const bool plausible = at != std::string::npos && at > 0 && value->find('@', at + 1) == std::string::npos
        && value->find('.', at + 2) != std::string::npos && value->back() != '.'
        && value->find_first_of(" \t\r\n,;<>\"") == std::string::npos;
    if (!plausible) {
        fail(field, "The " + fieldLabel(field) + " must be a valid email address.");
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> Validator::integer(
    const std::string& field, bool required, std::int64_t minimum, std::int64_t maximum)
{
    const Json* value = find(field);
    // From here a null value means absent, a value without a result means not an integer, and only
    // with both set are the bounds tested.
    std::optional<std::int64_t> result;
    if (value && value->is_number_integer()) {
        result = value->get<std::int64_t>();
    } else if (value && value->is_string()) {
        const std::string digits = trim(value->get<std::string>());
        if (digits.empty()) {
            // A form field left blank counts as absent, so an optional number may be sent empty.
            value = nullptr;
        } else {
            std::int64_t parsed = 0;
            // The whole text must be used up: "12abc" parses as 12 but stops at "a", and a number
            // too big for 64 bits sets ec. Both leave result empty.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            if (ec == std::errc() && end == digits.data() + digits.size())
                result = parsed;
        }
    }
    if (!value) {
        if (required)
            fail(field, "The " + fieldLabel(field) + " field is required.");
        return std::nullopt;
    }
    if (!result) {
        fail(field, "The " + fieldLabel(field) + " must be an integer.");
        return std::nullopt;
    }
    if (*result < minimum) {
        fail(field, "The " + fieldLabel(field) + " must be at least " + std::to_string(minimum) + ".");
        return std::nullopt;
    }
    if (*result > maximum) {
        fail(field, "The " + fieldLabel(field) + " must not be greater than " + std::to_string(maximum) + ".");
        return std::nullopt;
    }
    return result;
}

std::optional<DateTimeValue> Validator::dateTime(const std::string& field, bool required)
{
    const Json* value = find(field);
    if (!value || (value->is_string() && trim(value->get<std::string>()).empty())) {
        if (required)
            fail(field, "The " + fieldLabel(field) + " field is required.");
        return std::nullopt;
    }
    std::optional<DateTimeValue> parsed;
    // A number, list or object isn't parsed at all and so gets the same message as an unreadable
    // date.
    if (value->is_string())
        parsed = parseDateTime(trim(value->get<std::string>()));
    if (!parsed)
        fail(field, "The " + fieldLabel(field) + " is not a valid date.");
    return parsed;
}

// Has no required flag: an absent field gives nullopt without a message. Texts are matched
// exactly, so " true", "TRUE" and the empty string are refused.
std::optional<bool> Validator::boolean(const std::string& field)
{
    const Json* value = find(field);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer() && (*value == 0 || *value == 1))
        return *value == 1;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
    }
    fail(field, "The " + fieldLabel(field) + " field must be true or false.");
    return std::nullopt;
}

// `field` is the key looked up, `label` the name the message is filed under. An empty list may
// mean absent, empty or refused; hasError(label) tells the last apart.
std::vector<std::int64_t> Validator::idList(const std::string& field, const std::string& label)
{
    const Json* value = find(field);
    if (!value)
        return {};
    const Json list = value->is_array() ? *value : Json::array({*value});
    std::vector<std::int64_t> ids;
    for (const auto& item : list) {
        std::int64_t id = 0;
        bool ok = false;
        if (item.is_number_integer()) {
            id = item.get<std::int64_t>();
            ok = true;
        } else if (item.is_string()) {
            const std::string digits = trim(item.get<std::string>());
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
            ok = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
        }
        // One bad item refuses the whole list, including the ids already gathered. Ids run from 1
        // to largestClientInteger.
        if (!ok || id < 1 || id > largestClientInteger) {
            fail(label, "The " + fieldLabel(label) + " must hold record ids.");
            return {};
        }
        // A repeated id is dropped and the order of first mention kept: 7, 3, 7 gives 7, 3.
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

std::optional<std::string> Validator::password(const std::string& field, bool required)
{
    const Json* value = find(field);
    if (value && !value->is_string()) {
        fail(field, "The " + fieldLabel(field) + " must be a string.");
        return std::nullopt;
    }
    // Passwords are taken exactly as typed: blanks may be part of them.
    const std::string secret = value ? value->get<std::string>() : std::string();
    // An optional password that is sent but empty isn't taken as absent: it goes on and fails the
    // minimum of 8 below.
    if (!value || (secret.empty() && required)) {
        if (required)
            fail(field, "The " + fieldLabel(field) + " field is required.");
        return std::nullopt;
    }
    const auto characters = characterCount(secret);
    if (!characters) {
        fail(field, "The " + fieldLabel(field) + " must be valid UTF-8 text.");
        return std::nullopt;
    }
    if (hasControlCharacter(secret, TextLines::One)) {
        fail(field, "The " + fieldLabel(field) + " must not contain control characters.");
        return std::nullopt;
    }
    if (*characters < 8) {
        fail(field, "The " + fieldLabel(field) + " must be at least 8 characters.");
        return std::nullopt;
    }
    if (*characters > 1024) {
        fail(field, "The " + fieldLabel(field) + " must not be greater than 1024 characters.");
        return std::nullopt;
    }
    // Compared last, so a mismatch is reported only for a password that is otherwise acceptable,
    // and under the password's own field name.
    const Json* confirmation = find(field + "_confirmation");
    if (!confirmation || !confirmation->is_string() || confirmation->get<std::string>() != secret) {
        fail(field, "The " + fieldLabel(field) + " confirmation does not match.");
        return std::nullopt;
    }
    return secret;
}

}  // namespace sb
