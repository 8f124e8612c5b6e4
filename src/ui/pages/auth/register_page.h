#pragma once

#include "ui/pages/auth/auth_screen.h"

#include <QTimer>

class FormGroup;

// Registration; after success a countdown leads to the sign-in screen.
class RegisterPage : public AuthScreen {
    Q_OBJECT
public:
    explicit RegisterPage(const AppContext& context, QWidget* parent = nullptr);

    FormGroup& form() const { return *form_; }
    QPushButton* registerButton() const { return register_; }
    QPushButton* loginButton() const { return login_; }
    int countdown() const { return countdown_; }
    bool countdownRunning() const { return timer_.isActive(); }

protected:
    void react(const AuthenticationState& state) override;
    void hideEvent(QHideEvent* event) override;

private:
    void submit();
    void tick();

    FormGroup* form_;
    QPushButton* register_;
    QPushButton* login_;
    QTimer timer_;
    int countdown_ = 5;
};
