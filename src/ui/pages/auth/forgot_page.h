#pragma once

#include "ui/pages/auth/auth_screen.h"

class FormGroup;

// Password reset: first "Send OTP", then the code and the new password.
class ForgotPage : public AuthScreen {
    Q_OBJECT
public:
    explicit ForgotPage(const AppContext& context, QWidget* parent = nullptr);

    FormGroup& form() const { return *m_form; }
    QPushButton* sendOtpButton() const { return m_sendOtp; }
    QPushButton* resetButton() const { return m_reset; }

protected:
    void react(const AuthenticationState& state) override;

private:
    void sendOtp();
    void resetPassword();

    FormGroup* m_form;
    QPushButton* m_sendOtp;
    QPushButton* m_reset;
};
