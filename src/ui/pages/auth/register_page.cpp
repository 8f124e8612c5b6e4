#include "ui/pages/auth/register_page.h"

#include "app/app_context.h"
#include "core/form/custom_form_control.h"
#include "core/helper/responsive.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/pages/auth/auth_form_parts.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/support/responsive_grid_row.h"

#include <QHideEvent>
#include <QVBoxLayout>

using namespace AuthFormParts;

namespace {

int registrationCardHeight(double windowWidth)
{
    return windowWidth >= ResponsiveBreakpoints::mobile ? 530 : 800;
}

// Half a row from medium windows up, the whole row below.
const GridSpan halfFromMedium{12, std::nullopt, 6};

} // namespace

RegisterPage::RegisterPage(const AppContext& context, QWidget* parent)
    : AuthScreen(context, {.cardWidth = 600,
                                   .cardHeight = &registrationCardHeight,
                                   .scrollable = true,
                                   .backLabel = QStringLiteral("Home"),
                                   .subtitle = QStringLiteral("Register")}, parent)
{
    setObjectName(QStringLiteral("RegisterPage"));
    CustomFormControl& catalogue = context.forms();
    form_ = new FormGroup({catalogue.name(), catalogue.email(), catalogue.password(), catalogue.passwordConfirmation(), catalogue.address()},
                          {FormGroup::mustMatch()}, this);

    auto* fields = new QWidget(card());
    auto* grid = new ResponsiveGridRow(fields);
    auto* name = new CustomTextField(*form_, {.label = QStringLiteral("Name"), .controlName = QStringLiteral("name"), .icon = MaterialIcon::person}, fields);
    auto* email = new CustomTextField(*form_, {.label = QStringLiteral("Email"), .controlName = QStringLiteral("email"), .icon = MaterialIcon::mail}, fields);
    auto* password = new CustomTextField(*form_, {.label = QStringLiteral("Password"), .controlName = QStringLiteral("password"), .icon = MaterialIcon::lock, .obscure = true}, fields);
    auto* confirmation = new CustomTextField(*form_, {.label = QStringLiteral("Confirm Password"), .controlName = QStringLiteral("password_confirmation"), .icon = MaterialIcon::lock, .obscure = true}, fields);
    auto* address = new CustomTextField(*form_, {.label = QStringLiteral("Address"), .controlName = QStringLiteral("address"), .icon = MaterialIcon::locationPin, .maxLines = 3}, fields);
    gapRightFromTablet(name, 10);
    gapRightFromTablet(password, 10);
    grid->setCellAlignment(Qt::AlignTop);
    grid->addWidget(name, halfFromMedium);
    grid->addWidget(email, halfFromMedium);
    grid->addWidget(password, halfFromMedium);
    grid->addWidget(confirmation, halfFromMedium);
    grid->addWidget(address, GridSpan::all(12));
    body()->addWidget(fields);

    register_ = wideButton(QStringLiteral("Register"), card());
    body()->addWidget(register_);
    login_ = textButton(QStringLiteral("Login"), card());
    body()->addLayout(questionRow(QStringLiteral("Already have an account?"), login_, card()));

    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &RegisterPage::tick);
    connect(register_, &QPushButton::clicked, this, &RegisterPage::submit);
    for (auto* field : {name, email, password, confirmation})
        connect(field, &CustomTextField::submitted, this, &RegisterPage::submit);
    connect(backButton(), &QPushButton::clicked, this, [this] {
        form_->reset();
        context_.router().replaceWith(QStringLiteral("/"));
    });
    // The values stay: they show up on the sign-in screen.
    connect(login_, &QPushButton::clicked, this, [this] { context_.router().replaceWith(QStringLiteral("/auth/login")); });
}

void RegisterPage::submit()
{
    form_->markAllAsTouched();
    if (!form_->valid()) return;
    User user;
    user.name = form_->control(QStringLiteral("name"))->text().trimmed();
    user.email = form_->control(QStringLiteral("email"))->text().trimmed();
    user.address = form_->control(QStringLiteral("address"))->text().trimmed();
    const QString password = form_->control(QStringLiteral("password"))->text().trimmed();
    // The form is valid only when both passwords are equal.
    auth_.registerUser(password, password, user);
}

void RegisterPage::react(const AuthenticationState& state)
{
    CustomSnackbar cards(&context_.messages());
    if (const auto* failure = std::get_if<AuthenticationFailure>(&state)) {
        cards.showMaterial(QStringLiteral("Oh No!"), ContentType::failure, failure->message);
    } else if (std::holds_alternative<AuthenticationHasRegistered>(state)) {
        timer_.start();
        cards.showMaterial(QStringLiteral("Hooray!"), ContentType::success, QStringLiteral("You are successfuly registered!"),
                           QStringLiteral("You will be redirected to login page in %1 seconds").arg(countdown_));
    } else if (std::holds_alternative<AuthenticationLoggedIn>(state)) {
        context_.router().navigateTo(QStringLiteral("/"));
    }
}

void RegisterPage::tick()
{
    if (countdown_ != 0) {
        --countdown_;
        return;
    }
    timer_.stop();
    form_->reset();
    context_.router().replaceWith(QStringLiteral("/auth/login"));
}

void RegisterPage::hideEvent(QHideEvent* event)
{
    AuthScreen::hideEvent(event);
    // Leaving the screen stops the countdown; minimising the window does not.
    if (!event->spontaneous()) timer_.stop();
}
