/*
 * Shows the email and password form and turns a sign-in into a route change. The form's controls
 * come from the shared catalogue, and each text field is bound to one by name. A click or Enter in
 * the password field runs signIn, which hands valid values to m_auth. The answer comes back later
 * as a state in react, which shows a card and, on success, moves to the next screen. The links and
 * the back button go through leaveFor instead, which drops the remembered way back.
 */
#include "ui/pages/auth/login_page.h"

#include "core/form/account_controls.h"
#include "core/form/custom_form_control.h"
#include "core/repositories/auth_service.h"
#include "cubit/holder_scope.h"
#include "routes/route_table.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/pages/auth/auth_form_parts.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/material_icons.h"

#include <QVBoxLayout>

using namespace AuthFormParts;

LoginPage::LoginPage(const AppContext& context, QWidget* parent)
    : AuthScreen(context,
        {.cardWidth = 400,
            .cardHeight = [](double) { return 500; },
            .backLabel = QStringLiteral("Home"),
            .subtitle = QStringLiteral("Sign In")},
        parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    CustomFormControl& catalogue = context.forms();
    m_form = new FormGroup({catalogue.email(), catalogue.password()}, {}, this);

    // controlName ties the field to the control of that name in m_form, so signIn reads what was
    // typed from the form and not from the widgets.
    auto* email = new CustomTextField(*m_form,
        {.label = QStringLiteral("Email"), .controlName = AccountControl::email, .icon = MaterialIcon::mailOutline},
        card());
    auto* password = new CustomTextField(*m_form,
        {.label = QStringLiteral("Password"),
            .controlName = AccountControl::password,
            .icon = MaterialIcon::key,
            .obscure = true},
        card());
    body()->addWidget(email);
    body()->addWidget(password);
    m_forgot = textButton(QStringLiteral("Forgot Password?"), card());
    body()->addWidget(m_forgot, 0, Qt::AlignRight);
    m_signIn = wideButton(QStringLiteral("Sign In"), card());
    body()->addWidget(m_signIn);
    m_register = textButton(QStringLiteral("Register"), card());
    body()->addLayout(questionRow(QStringLiteral("Not registered yet?"), m_register, card()));

    // Enter in the email field moves on to the password; only Enter there signs in. setFocus is
    // overloaded, so qOverload<>() picks the version without arguments.
    connect(email, &CustomTextField::submitted, password, qOverload<>(&QWidget::setFocus));
    connect(password, &CustomTextField::submitted, this, &LoginPage::signIn);
    connect(m_signIn, &QPushButton::clicked, this, &LoginPage::signIn);
    connect(backButton(), &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/")); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/auth/forgot")); });
    connect(m_register, &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/auth/register")); });
}

void LoginPage::leaveFor(const QString& path)
{
    m_form->reset();
    // Leaving another way forgets the way back, and with it the cards that asked for
    // signing in ("Sign in to borrow", "Your session ended").
    m_context.router().takeAfterSignIn();
    m_context.messages().withdraw(MessageSubject::account());
    m_context.router().replaceWith(path);
}

// Marking the controls as touched comes before the validity test, so a press on an untouched form
// also marks the fields that stop it. Nothing is sent while the form is invalid.
void LoginPage::signIn()
{
    m_form->markAllAsTouched();
    if (!m_form->valid())
        return;
    // RegisterPage::submit trims the password in the same way, so spaces typed around it do not
    // matter on either screen.
    m_auth.login(m_form->control(AccountControl::email)->text().trimmed(),
        m_form->control(AccountControl::password)->text().trimmed());
}

void LoginPage::react(const AuthenticationState& state)
{
    CustomSnackbar cards(&m_context.messages(), MessageSubject::account());
    if (const auto* failure = std::get_if<AuthenticationFailure>(&state)) {
        // Only a refused sign-in is a matter of the credentials; a service that is
        // down or broken says so in its own words, or the user hunts for a typo.
        if (failure->message == AuthService::wrongCredentialsMessage)
            cards.showMaterial(QStringLiteral("Wrong Credentials"), ContentType::failure,
                QStringLiteral("Incorrect email or password"));
        else
            cards.showMaterial(QStringLiteral("Oh No!"), ContentType::failure, failure->message);
    } else if (const auto* signedIn = std::get_if<AuthenticationLoggedIn>(&state)) {
        const bool admin = signedIn->user.isAdmin();
        m_form->reset();
        // Back to the screen that asked for signing in, when this user may see it.
        const QString back = m_context.router().takeAfterSignIn();
        // An admin may return anywhere, others only outside the admin module. With a remembered
        // admin route a reader lands on "/" and an admin on that route; with nothing remembered
        // they land on "/" and "/admin".
        const bool mayReturn
            = !back.isEmpty() && (admin || m_context.router().routes().match(back).module != RouteModule::Admin);
        m_context.router().replaceWith(mayReturn ? back : (admin ? QStringLiteral("/admin") : QStringLiteral("/")));
        cards.showMaterial(
            QStringLiteral("Success"), ContentType::success, QStringLiteral("You have successfully logged in"));
    }
}
