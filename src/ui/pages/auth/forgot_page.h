#pragma once

#include "ui/pages/auth/auth_screen.h"

class FormGroup;

// Password reset: first "Send OTP", then the code and the new password.
class ForgotPage : public AuthScreen {
    Q_OBJECT
public:
    explicit ForgotPage(const AppContext& context, QWidget* parent = nullptr);

    FormGroup& form() const { return *form_; }
    QPushButton* sendOtpButton() const { return sendOtp_; }
    QPushButton* resetButton() const { return reset_; }

protected:
    void react(const AuthenticationState& state) override;

private:
    void sendOtp();
    void resetPassword();

    FormGroup* form_;
    QPushButton* sendOtp_;
    QPushButton* reset_;
};
