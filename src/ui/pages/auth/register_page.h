/*
 * Declares the registration screen: submit sends the form, react starts the countdown on success,
 * and tick ends it; countdown() and countdownRunning() let callers observe its progress.
 */
#pragma once

#include "ui/pages/auth/auth_screen.h"

#include <QTimer>

class FormGroup;

// Registration; after success a countdown leads to the sign-in screen.
class RegisterPage : public AuthScreen {
    Q_OBJECT
public:
    explicit RegisterPage(const AppContext& context, QWidget* parent = nullptr);

    FormGroup& form() const { return *m_form; }
    QPushButton* registerButton() const { return m_register; }
    QPushButton* loginButton() const { return m_login; }
    int countdown() const { return m_countdown; }
    bool countdownRunning() const { return m_timer.isActive(); }

protected:
    void react(const AuthenticationState& state) override;
    void hideEvent(QHideEvent* event) override;

private:
    void submit();
    void tick();

    FormGroup* m_form;
    QPushButton* m_register;
    QPushButton* m_login;
    // Held by value, so it goes away together with the page.
    QTimer m_timer;
    // Ticks left before the redirect; tick stops lowering it at 0.
    int m_countdown = 5;
};
