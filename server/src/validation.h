// Reads and checks the fields of a request body. Each check records its
// messages under the field's name, in the order the checks run; throwIfAny()
// then ends the request with a 422 listing them all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api.h"
#include "date_text.h"

namespace sb {

class Validator {
public:
    explicit Validator(const Json& body)
        : m_body(body)
    {
    }

    // A text, trimmed; required ones must not be blank.
    std::optional<std::string> text(const std::string& field, bool required, std::size_t maxLength = 255);
    std::optional<std::string> email(const std::string& field);
    // A whole number given as a JSON number or a decimal text.
    std::optional<std::int64_t> integer(const std::string& field, bool required, std::int64_t minimum);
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

}  // namespace sb
