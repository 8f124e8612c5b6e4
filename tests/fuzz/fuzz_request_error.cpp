// How a failed reply becomes the user's message: for any status and any body the
// rule gives a text, and never an empty one (no failure is silent).
#include "core/helper/request_error.h"
#include "fuzz_check.h"
#include "models/decode_error.h"
#include "models/json_text.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks a status: the ones the rule treats apart, or any other.
    static constexpr std::array statuses{400, 401, 403, 404, 409, 413, 422, 429, 500, 502, 503};
    FailedRequest failure;
    failure.endpointPath = QStringLiteral("/books");
    failure.status = data[0] < statuses.size() ? statuses[data[0]] : 300 + data[0];

    // The body as the request layer decodes it: unreadable text is no body.
    try {
        failure.body = parseJsonText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const Json::exception&) {
    } catch (const DecodeError&) {
    }

    const QString message = RequestErrorMessage(failure);
    fuzzCheck(!message.trimmed().isEmpty(), "a failed request has a message to show",
        QString::number(*failure.status) + QLatin1Char(' ') + QString::fromStdString(failure.body.dump()));
    return 0;
}
