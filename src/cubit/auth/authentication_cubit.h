#pragma once

#include "core/service/service_settings.h"
#include "cubit/auth/authentication_state.h"
#include "cubit/shared/cubit.h"

// The account: sign-in, registration, the reset code, the password reset and
// sign-out. Each operation publishes AuthenticationLoadDialog, then its outcome;
// none fails towards its caller.
class AuthenticationCubit : public Cubit<AuthenticationState> {
public:
    explicit AuthenticationCubit(ServiceSettings settings)
        : Cubit(AuthenticationInitial{})
        , m_settings(std::move(settings))
    {
    }

    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> registerUser(QString password, QString passwordConfirmation, User user);
    QCoro::Task<void> sendOtp(QString email);
    // The code must be a decimal whole number; otherwise nothing is sent.
    QCoro::Task<void> resetPassword(QString email, QString code, QString password, QString passwordConfirmation);
    // Always ends signed out on this machine, whatever the service answers.
    QCoro::Task<void> logout();

    static const QString invalidCodeMessage;

private:
    // After LoadDialog: the request's Outcome, or AuthenticationFailure.
    template <class Pending, class Outcome> QCoro::Task<void> run(Pending pending, Outcome outcome);

    ServiceSettings m_settings;
};
