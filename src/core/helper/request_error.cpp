#include "core/helper/request_error.h"

namespace {

const QString somethingWentWrong = QStringLiteral("Something went wrong");

// A message of the service as the user sees it; a blank one is no message, so a
// failure is never shown with an empty text.
std::optional<QString> shownText(const Json& message)
{
    QString text = QString::fromStdString(message.get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// The first message of a validation failure: the first element of a list, or the
// first message of the first field of an object, in the order the service gave.
std::optional<QString> firstValidationMessage(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    auto error = body.find("error");
    if (error == body.end())
        return std::nullopt;
    const Json* messages = &*error;
    if (messages->is_object()) {
        if (messages->empty())
            return std::nullopt;
        messages = &messages->begin().value();
    }
    if (!messages->is_array() || messages->empty() || !messages->front().is_string())
        return std::nullopt;
    return shownText(messages->front());
}

}  // namespace

QString RequestErrorMessage(const FailedRequest& failure)
{
    if (!failure.status)
        return failure.description;

    const Json& body = failure.body;
    const Json* meta = nullptr;
    if (body.is_object()) {
        auto it = body.find("meta");
        if (it != body.end() && it->is_object())
            meta = &*it;
    }

    if (*failure.status == 422)
        return firstValidationMessage(body).value_or(
            QStringLiteral("The service did not accept the data and gave no reason."));
    if (*failure.status == 404)
        return QStringLiteral("Not found");
    if (!meta)
        return somethingWentWrong;
    auto message = meta->find("message");
    if (message == meta->end() || !message->is_string())
        return somethingWentWrong;
    return shownText(*message).value_or(somethingWentWrong);
}
