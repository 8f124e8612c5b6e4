#include "ui/pages/auth/login_page.h"

#include "app/app_context.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/pages/auth/auth_form_parts.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/snackbar/custom_snackbar.h"

#include <QVBoxLayout>

using namespace AuthFormParts;

LoginPage::LoginPage(const AppContext& context, QWidget* parent)
    : AuthScreen(context, {.cardWidth = 400,
                                   .cardHeight = [](double) { return 500; },
                                   .backLabel = QStringLiteral("Home"),
                                   .subtitle = QStringLiteral("Sign In")}, parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    CustomFormControl& catalogue = context.forms();
    form_ = new FormGroup({catalogue.email(), catalogue.password()}, {}, this);

    auto* email = new CustomTextField(*form_, {.label = QStringLiteral("Email"), .controlName = QStringLiteral("email"), .icon = MaterialIcon::mailOutline}, card());
    auto* password = new CustomTextField(*form_, {.label = QStringLiteral("Password"), .controlName = QStringLiteral("password"), .icon = MaterialIcon::key, .obscure = true}, card());
    body()->addWidget(email);
    body()->addWidget(password);
    forgot_ = textButton(QStringLiteral("Forgot Password?"), card());
    body()->addWidget(forgot_, 0, Qt::AlignRight);
    signIn_ = wideButton(QStringLiteral("Sign In"), card());
    body()->addWidget(signIn_);
    register_ = textButton(QStringLiteral("Register"), card());
    body()->addLayout(questionRow(QStringLiteral("Not registered yet?"), register_, card()));

    connect(email, &CustomTextField::submitted, password, qOverload<>(&QWidget::setFocus));
    connect(password, &CustomTextField::submitted, this, &LoginPage::signIn);
    connect(signIn_, &QPushButton::clicked, this, &LoginPage::signIn);
    connect(backButton(), &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/")); });
    connect(forgot_, &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/auth/forgot")); });
    connect(register_, &QPushButton::clicked, this, [this] { leaveFor(QStringLiteral("/auth/register")); });
}

void LoginPage::leaveFor(const QString& path)
{
    form_->reset();
    context_.router().replaceWith(path);
}

void LoginPage::signIn()
{
    form_->markAllAsTouched();
    if (!form_->valid()) return;
    auth_.login(form_->control(QStringLiteral("email"))->text().trimmed(), form_->control(QStringLiteral("password"))->text().trimmed());
}

void LoginPage::react(const AuthenticationState& state)
{
    CustomSnackbar cards(&context_.messages());
    if (std::holds_alternative<AuthenticationFailure>(state)) {
        cards.showMaterial(QStringLiteral("Wrong Credentials"), ContentType::failure, QStringLiteral("Incorrect email or password"));
    } else if (const auto* signedIn = std::get_if<AuthenticationLoggedIn>(&state)) {
        const bool admin = signedIn->user.isAdmin();
        form_->reset();
        context_.router().replaceWith(admin ? QStringLiteral("/admin") : QStringLiteral("/"));
        cards.showMaterial(QStringLiteral("Success"), ContentType::success, QStringLiteral("You have successfully logged in"));
    }
}
