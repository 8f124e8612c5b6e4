#pragma once

#include "core/service/services.h"
#include "models/records.h"

// Sign-in, registration, password reset by one-time code, and sign-out.
class AuthService : public Services {
public:
    using Services::Services;

    // What a refused sign-in (a 401) fails with.
    static inline const QString wrongCredentialsMessage = QStringLiteral("Incorrect email or password");

    // Stores the token and then the user, and completes with the user. A 401 fails
    // with wrongCredentialsMessage; on any failure nothing is stored.
    QCoro::Task<User> login(QString email, QString password);
    QCoro::Task<void> registerUser(Json body);
    QCoro::Task<void> sendOtp(Json body);
    QCoro::Task<void> resetPassword(Json body);
    // Clears the session store only when the service confirmed the sign-out.
    QCoro::Task<void> logout();
};
