/*
 * Collects a new account's details, registers it and then counts down to the sign-in screen.
 * submit builds a User from the form and passes it to m_auth; the answer arrives in react. A
 * successful registration starts m_timer, whose ticks lower m_countdown until tick replaces this
 * screen with the sign-in one. Hiding the page stops that timer, so a redirect cannot fire after
 * the user has gone elsewhere.
 */
#include "ui/pages/auth/register_page.h"

#include "core/form/account_controls.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/pages/auth/auth_form_parts.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/responsive_grid_row.h"

#include <QHideEvent>
#include <QVBoxLayout>

using namespace AuthFormParts;

namespace {

// The card is taller on narrow windows, where fields stacked in one column need more room. A width
// exactly at the mobile breakpoint already gets the lower card of 530.
int registrationCardHeight(double windowWidth)
{
    return windowWidth >= ResponsiveBreakpoints::mobile ? 530 : 800;
}

// Half a row from medium windows up, the whole row below.
const GridSpan halfFromMedium{12, std::nullopt, 6};

}  // namespace

RegisterPage::RegisterPage(const AppContext& context, QWidget* parent)
    : AuthScreen(context,
        {.cardWidth = 600,
            .cardHeight = &registrationCardHeight,
            .backLabel = QStringLiteral("Home"),
            .subtitle = QStringLiteral("Register")},
        parent)
{
    setObjectName(QStringLiteral("RegisterPage"));
    CustomFormControl& catalogue = context.forms();
    // The four account controls and the address each check themselves; mustMatch is a rule of the
    // whole group, because it has to compare two controls.
    m_form = new FormGroup({catalogue.name(), catalogue.email(), catalogue.password(), catalogue.passwordConfirmation(),
                               catalogue.address()},
        {FormGroup::mustMatch()}, this);

    auto* fields = new QWidget(card());
    auto* grid = new ResponsiveGridRow(fields);
    auto* name = new CustomTextField(*m_form,
        {.label = QStringLiteral("Name"), .controlName = AccountControl::name, .icon = MaterialIcon::person}, fields);
    auto* email = new CustomTextField(*m_form,
        {.label = QStringLiteral("Email"), .controlName = AccountControl::email, .icon = MaterialIcon::mail}, fields);
    auto* password = new CustomTextField(*m_form,
        {.label = QStringLiteral("Password"),
            .controlName = AccountControl::password,
            .icon = MaterialIcon::lock,
            .obscure = true},
        fields);
    auto* confirmation = new CustomTextField(*m_form,
        {.label = QStringLiteral("Confirm Password"),
            .controlName = AccountControl::passwordConfirmation,
            .icon = MaterialIcon::lock,
            .obscure = true},
        fields);
    auto* address = new CustomTextField(*m_form,
        {.label = QStringLiteral("Address"),
            .controlName = AccountControl::address,
            .icon = MaterialIcon::locationPin,
            .maxLines = 3},
        fields);
    // Name and password are the left cells of their rows, so they carry the gap that separates
    // them from email and confirmation.
    gapRightFromTablet(name, 10);
    gapRightFromTablet(password, 10);
    grid->setCellAlignment(Qt::AlignTop);
    // The cells fill a grid of twelve columns in the order they are added: from medium windows up
    // two spans of 6 share a row, and the address takes all 12 on its own.
    grid->addWidget(name, halfFromMedium);
    grid->addWidget(email, halfFromMedium);
    grid->addWidget(password, halfFromMedium);
    grid->addWidget(confirmation, halfFromMedium);
    grid->addWidget(address, GridSpan::all(12));
    body()->addWidget(fields);

    m_register = wideButton(QStringLiteral("Register"), card());
    body()->addWidget(m_register);
    m_login = textButton(QStringLiteral("Login"), card());
    body()->addLayout(questionRow(QStringLiteral("Already have an account?"), m_login, card()));

    // One tick a second. The timer is only set up here; react starts it once the account exists.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &RegisterPage::tick);
    connect(m_register, &QPushButton::clicked, this, &RegisterPage::submit);
    // Enter in a single-line field submits the form. The address field, which has three lines, is
    // left out of the list.
    for (auto* field : {name, email, password, confirmation})
        connect(field, &CustomTextField::submitted, this, &RegisterPage::submit);
    connect(backButton(), &QPushButton::clicked, this, [this] {
        m_form->reset();
        m_context.router().replaceWith(QStringLiteral("/"));
    });
    // The values stay: they show up on the sign-in screen.
    connect(m_login, &QPushButton::clicked, this,
        [this] { m_context.router().replaceWith(QStringLiteral("/auth/login")); });
}

// Touching every control first marks the fields that keep the form from being sent. The address is
// trimmed and sent like the other texts, while the confirmation control is not read at all.
void RegisterPage::submit()
{
    m_form->markAllAsTouched();
    if (!m_form->valid())
        return;
    User user;
    user.name = m_form->control(AccountControl::name)->text().trimmed();
    user.email = m_form->control(AccountControl::email)->text().trimmed();
    user.address = m_form->control(AccountControl::address)->text().trimmed();
    const QString password = m_form->control(AccountControl::password)->text().trimmed();
    // The form is valid only when both passwords are equal.
    m_auth.registerUser(password, password, user);
}

// A failure shows the service's own message and leaves the form as it is, so the user can correct
// it and submit again. A state that is none of the three handled here changes nothing.
void RegisterPage::react(const AuthenticationState& state)
{
    CustomSnackbar cards(&m_context.messages(), MessageSubject::account());
    if (const auto* failure = std::get_if<AuthenticationFailure>(&state)) {
        cards.showMaterial(QStringLiteral("Oh No!"), ContentType::failure, failure->message);
    } else if (std::holds_alternative<AuthenticationHasRegistered>(state)) {
        // The first tick can come only after this method has returned to the event loop, so the
        // card still names the full countdown.
        m_timer.start();
        cards.showMaterial(QStringLiteral("Hooray!"), ContentType::success,
            QStringLiteral("You are successfully registered!"),
            QStringLiteral("You will be redirected to login page in %1 seconds").arg(m_countdown));
    } else if (std::holds_alternative<AuthenticationLoggedIn>(state)) {
        // A user who becomes signed in while this page listens has no need of the sign-in screen
        // and goes straight home.
        m_context.router().navigateTo(QStringLiteral("/"));
    }
}

// Each tick lowers the count by one; the tick that finds it at zero stops the timer and leaves.
// The timer is stopped before the route changes, so the redirect happens once.
void RegisterPage::tick()
{
    if (m_countdown != 0) {
        --m_countdown;
        return;
    }
    m_timer.stop();
    m_form->reset();
    m_context.router().replaceWith(QStringLiteral("/auth/login"));
}

// Without the stop, a later tick would replace whatever screen the user had moved to. A
// spontaneous hide comes from the window system, and the countdown goes on through it.
void RegisterPage::hideEvent(QHideEvent* event)
{
    AuthScreen::hideEvent(event);
    // Leaving the screen stops the countdown; minimising the window does not.
    if (!event->spontaneous())
        m_timer.stop();
}
