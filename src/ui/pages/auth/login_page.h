/*
 * Declares the sign-in screen, which sends credentials from signIn and receives the outcome in
 * react; the accessors expose the form and buttons that the constructor creates.
 */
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

    FormGroup& form() const { return *m_form; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* forgotButton() const { return m_forgot; }
    QPushButton* registerButton() const { return m_register; }

protected:
    void react(const AuthenticationState& state) override;

private:
    void signIn();
    // Clears the form and the remembered return path before replacing this screen with path.
    void leaveFor(const QString& path);

    FormGroup* m_form;
    QPushButton* m_signIn;
    QPushButton* m_forgot;
    QPushButton* m_register;
};
