#pragma once

#include "ui/pages/auth/auth_screen.h"

class CustomTextField;
class FormGroup;

// Sign in with e-mail and password; administrators land on "/admin", everyone
// else on "/".
class LoginPage : public AuthScreen {
    Q_OBJECT
public:
    explicit LoginPage(const AppContext& context, QWidget* parent = nullptr);

    FormGroup& form() const { return *form_; }
    QPushButton* signInButton() const { return signIn_; }
    QPushButton* forgotButton() const { return forgot_; }
    QPushButton* registerButton() const { return register_; }

protected:
    void react(const AuthenticationState& state) override;

private:
    void signIn();
    void leaveFor(const QString& path);

    FormGroup* form_;
    QPushButton* signIn_;
    QPushButton* forgot_;
    QPushButton* register_;
};
