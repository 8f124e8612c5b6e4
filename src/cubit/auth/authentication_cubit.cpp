/*
 * Runs the account operations and reports each one as a published state. Every operation but
 * logout hands its request to run(), which passes it to settle() with one function that makes the
 * success state and one that makes the failure state. resetPassword checks its code before it
 * makes a request, and logout waits for its own request because the token must be cleared whatever
 * the reply.
 */
#include "cubit/auth/authentication_cubit.h"

#include "core/repositories/auth_service.h"
#include "database/shared_key_value.h"
#include "models/json_value.h"

#include <QPointer>

const QString AuthenticationCubit::invalidCodeMessage = QStringLiteral("The code must be a number.");

template <class Pending, class Outcome> QCoro::Task<void> AuthenticationCubit::run(Pending pending, Outcome outcome)
{
    return settle(std::move(pending), outcome, [](const QString& message) { return AuthenticationFailure{message}; });
}

namespace {

// A task with nothing to wait for. resetPassword returns the task of run() and so is no coroutine
// itself; its early exit needs a task to return too.
QCoro::Task<void> finished()
{
    co_return;
}

}  // namespace

QCoro::Task<void> AuthenticationCubit::login(QString email, QString password)
{
    publish(AuthenticationLoadDialog{});
    return run(AuthService(m_settings).login(email, password),
        [](User user) { return AuthenticationLoggedIn{std::move(user)}; });
}

QCoro::Task<void> AuthenticationCubit::registerUser(QString password, QString passwordConfirmation, User user)
{
    Json body = user.forRegister();
    body["password"] = jsonValue(password);
    body["password_confirmation"] = jsonValue(passwordConfirmation);
    publish(AuthenticationLoadDialog{});
    return run(AuthService(m_settings).registerUser(body), [] { return AuthenticationHasRegistered{}; });
}

QCoro::Task<void> AuthenticationCubit::sendOtp(QString email)
{
    Json body = Json::object();
    body["email"] = jsonValue(email);
    publish(AuthenticationLoadDialog{});
    return run(AuthService(m_settings).sendOtp(body), [] { return AuthenticationSuccess{}; });
}

QCoro::Task<void> AuthenticationCubit::resetPassword(
    QString email, QString code, QString password, QString passwordConfirmation)
{
    publish(AuthenticationLoadDialog{});
    bool isNumber = false;
    const qlonglong otp = code.toLongLong(&isNumber);
    // An empty code, "12a" or a number too large for 64 bits ends here, before a request is made.
    if (!isNumber) {
        publish(AuthenticationFailure{invalidCodeMessage});
        return finished();
    }
    Json body = Json::object();
    body["email"] = jsonValue(email);
    body["otp"] = otp;
    body["password"] = jsonValue(password);
    body["password_confirmation"] = jsonValue(passwordConfirmation);
    return run(AuthService(m_settings).resetPassword(body), [] { return AuthenticationHasReset{}; });
}

QCoro::Task<void> AuthenticationCubit::logout()
{
    // The holder may be deleted while the request runs, as after HolderScope::reset, so it is
    // tracked here and checked again before the publish.
    QPointer<CubitBase> alive(this);
    publish(AuthenticationLoadDialog{});
    try {
        auto request = AuthService(m_settings).logout();
        co_await std::move(request);
    } catch (const std::exception&) {
        // Signing out never fails on this machine: the session is cleared below.
    }
    // The memory copy is cleared before the first wait, so whoever reacts to the
    // published state already finds the store empty.
    auto clearing = SharedKeyValue().deleteToken();
    if (alive)
        publish(AuthenticationSuccess{});
    // Uses only the local task, so it is sound even when the holder has gone.
    co_await std::move(clearing);
}
