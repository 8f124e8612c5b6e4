/*
 * Resets a forgotten password in two steps on one form: the first asks for a code by email, the
 * second sends the code with the new password. Both steps only start an operation on the account
 * holder; its outcome comes back through react(), which shows a message and, after a reset,
 * returns to the sign-in page. The card, the back button and the busy cover come from the base
 * screen.
 */
#include "ui/pages/auth/forgot_page.h"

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
#include "ui/widgets/support/responsive_grid_row.h"

#include <QVBoxLayout>

using namespace AuthFormParts;

ForgotPage::ForgotPage(const AppContext& context, QWidget* parent)
    : AuthScreen(context,
        {.cardWidth = 500,
            .cardHeight = [](double) { return 500; },
            .backLabel = QStringLiteral("Back"),
            .subtitle = QStringLiteral("Forgot Password")},
        parent)
{
    setObjectName(QStringLiteral("ForgotPage"));
    CustomFormControl& catalogue = context.forms();
    m_form = new FormGroup({catalogue.email(), catalogue.otp(), catalogue.password(), catalogue.passwordConfirmation()},
        {FormGroup::mustMatch()}, this);

    auto* fields = new QWidget(card());
    auto* grid = new ResponsiveGridRow(fields);
    // Keeps the button level with the top of the email field when a validation message makes that
    // cell taller.
    grid->setCellAlignment(Qt::AlignTop);
    auto* email = new CustomTextField(*m_form,
        {.label = QStringLiteral("Email"), .controlName = AccountControl::email, .icon = MaterialIcon::mailOutline},
        fields);
    gapRightFromTablet(email, 8);
    m_sendOtp = wideButton(QStringLiteral("Send OTP"), fields);
    m_sendOtp->setFixedHeight(59);
    auto* otp = new CustomTextField(*m_form,
        {.label = QStringLiteral("OTP"), .controlName = AccountControl::otp, .icon = MaterialIcon::lock}, fields);
    auto* password = new CustomTextField(*m_form,
        {.label = QStringLiteral("Password"),
            .controlName = AccountControl::password,
            .icon = MaterialIcon::key,
            .obscure = true},
        fields);
    gapRightFromTablet(password, 8);
    auto* confirmation = new CustomTextField(*m_form,
        {.label = QStringLiteral("Confirm Password"),
            .controlName = AccountControl::passwordConfirmation,
            .icon = MaterialIcon::key,
            .obscure = true},
        fields);
    // On wide layouts email and button share a line (8 + 4 = 12), and so do the two passwords (6 +
    // 6). On narrow ones each takes its own line, and the right gaps set above drop to 0 on
    // mobile.
    grid->addWidget(email, GridSpan{12, std::nullopt, 8});
    grid->addWidget(m_sendOtp, GridSpan{12, std::nullopt, 4});
    grid->addWidget(otp, GridSpan::all(12));
    grid->addWidget(password, GridSpan{12, std::nullopt, 6});
    grid->addWidget(confirmation, GridSpan{12, std::nullopt, 6});
    body()->addWidget(fields);
    m_reset = wideButton(QStringLiteral("Reset Password"), card());
    body()->addWidget(m_reset);

    connect(m_sendOtp, &QPushButton::clicked, this, &ForgotPage::sendOtp);
    connect(email, &CustomTextField::submitted, this, &ForgotPage::sendOtp);
    connect(m_reset, &QPushButton::clicked, this, &ForgotPage::resetPassword);
    // Submitting the email field asks for a code instead, as the other three are of use only after
    // it has come.
    for (auto* field : {otp, password, confirmation})
        connect(field, &CustomTextField::submitted, this, &ForgotPage::resetPassword);
    connect(backButton(), &QPushButton::clicked, this, [this] {
        m_form->reset();
        m_context.router().replaceWith(QStringLiteral("/auth/login"));
    });
}

void ForgotPage::sendOtp()
{
    FormControl* email = m_form->control(AccountControl::email);
    // Only the email is marked, so the code and password fields, still empty at this step, show no
    // errors yet.
    email->markAsTouched();
    if (!email->valid())
        return;
    m_auth.sendOtp(email->text().trimmed());
}

void ForgotPage::resetPassword()
{
    // Marks every field, so that each invalid one shows its message when the reset stops here.
    m_form->markAllAsTouched();
    if (!m_form->valid())
        return;
    // Sent twice below: the form is valid only when the confirmation matches, so one value stands
    // for both.
    const QString password = m_form->control(AccountControl::password)->text().trimmed();
    m_auth.resetPassword(m_form->control(AccountControl::email)->text().trimmed(),
        m_form->control(AccountControl::otp)->text().trimmed(), password, password);
}

void ForgotPage::react(const AuthenticationState& state)
{
    CustomSnackbar cards(&m_context.messages(), MessageSubject::account());
    // A failure leaves the form as it is, so the user can correct it and try again. States not
    // named here, such as the busy one, show no message.
    if (const auto* failure = std::get_if<AuthenticationFailure>(&state)) {
        cards.showMaterial(QStringLiteral("Whoops!"), ContentType::failure, failure->message);
    } else if (std::holds_alternative<AuthenticationSuccess>(state)) {
        // A plain success is taken as the answer to the code request; a finished reset has its own
        // state.
        cards.showSnackbar(QStringLiteral("Success!"), QStringLiteral("Successfully sent OTP to your email address."));
    } else if (std::holds_alternative<AuthenticationHasReset>(state)) {
        m_form->reset();
        m_context.router().replaceWith(QStringLiteral("/auth/login"));
        cards.showMaterial(
            QStringLiteral("Success!"), ContentType::success, QStringLiteral("You have successfully reset password."));
    }
}
