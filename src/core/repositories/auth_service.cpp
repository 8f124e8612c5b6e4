/*
 * Signs readers in and out and posts the registration and password-reset forms. Signing in awaits
 * the raw reply, reads the user and token from it, and then writes the session root, token and
 * user to the shared store, from which sign-out later deletes the token. The other posts carry the
 * caller's JSON unchanged and discard the reply body.
 */
#include "core/repositories/auth_service.h"

#include "core/service/reply_shapes.h"
#include "database/shared_key_value.h"

namespace {

void noContent(const Reply&)
{
}

}  // namespace

QCoro::Task<User> AuthService::login(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    const QUrl root = settings().baseUrl;  // the session belongs to this library
    auto pending = post(QStringLiteral("/auth/login"), std::move(body));

    // Declared outside the try so that errors from decoding the reply below are not caught as
    // request failures.
    std::optional<Reply> reply;
    try {
        reply = co_await std::move(pending);
    } catch (const FailedRequest& failure) {
        if (failure.status == 401)
            throw ServiceError(wrongCredentialsMessage);
        throw ServiceError(RequestErrorMessage(failure));
    }

    // Read everything before storing anything.
    const Json& data = replyData(*reply);
    const JsonReader r(data, "sign-in reply");
    const Json* userJson = r.find("user");
    // The next line dereferences the pointer, so this check has to leave the function when the key
    // is absent.
    if (!userJson)
        r.fail("user", "is missing");
    User user = User::fromJson(*userJson);
    const QString token = r.requiredText("token");

    // The root is set ahead of both writes, from the copy taken before the request was sent.
    SharedKeyValue::setSessionRoot(root);
    auto storingToken = SharedKeyValue().setToken(token);
    co_await std::move(storingToken);
    auto storingUser = SharedKeyValue().setUser(user);
    co_await std::move(storingUser);
    co_return user;
}

QCoro::Task<void> AuthService::registerUser(Json body)
{
    return unpack(post(QStringLiteral("/auth/register"), std::move(body)), &noContent);
}

QCoro::Task<void> AuthService::sendOtp(Json body)
{
    return unpack(post(QStringLiteral("/auth/forgot-password/send-otp"), std::move(body)), &noContent);
}

QCoro::Task<void> AuthService::resetPassword(Json body)
{
    return unpack(post(QStringLiteral("/auth/forgot-password/reset"), std::move(body)), &noContent);
}

QCoro::Task<void> AuthService::logout()
{
    auto request = unpack(post(QStringLiteral("/auth/logout")), &noContent);
    // A failed request throws here, so the deletion below is not reached.
    co_await std::move(request);
    auto clearing = SharedKeyValue().deleteToken();
    co_await std::move(clearing);
}
