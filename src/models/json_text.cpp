#include "models/json_text.h"

#include "models/decode_error.h"

Json parseJsonText(std::string_view text)
{
    // The callback sees every list and object as it opens, with the number of
    // lists and objects around it.
    const auto boundDepth = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= maxJsonDepth)
            throw DecodeError(QStringLiteral("the JSON text is nested deeper than %1 levels").arg(maxJsonDepth));
        return true;
    };
    return Json::parse(text.begin(), text.end(), boundDepth);
}
