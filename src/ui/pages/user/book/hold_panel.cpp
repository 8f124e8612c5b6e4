/*
 * Looks for the reader's active hold on one book and shows it as a sentence with a cancel button,
 * or offers a button to place one. Nothing is visible until the capabilities cubit reports that
 * holds are offered; then the stored user is read and, for a signed-in reader, the list of holds
 * is searched. Results of searching, placing and cancelling all end in showHold, which alone
 * writes m_hold and decides which widgets are visible. Service calls run through m_calls with one
 * callback for the reply and one for the failure message.
 */
#include "ui/pages/user/book/hold_panel.h"

#include "core/repositories/hold_service.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/account_session.h"
#include "ui/context/app_context.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/responsive.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A hold with any other status counts as no hold, both in the search and in showHold.
bool isActive(const Hold& hold)
{
    return hold.status == QStringLiteral("waiting") || hold.status == QStringLiteral("ready");
}

// The reader's waiting or ready hold on the book, looked for page by page (the list is
// every hold the reader ever placed, newest first). A free coroutine: the panel may go.
QCoro::Task<std::optional<Hold>> activeHoldOn(ServiceSettings settings, QString slug)
{
    // Pages count from 1 and the first match ends the search, so the newest active hold wins. The
    // settings and the slug are taken by value and live in the coroutine's own frame across each
    // wait.
    for (int page = 1;; ++page) {
        auto fetching = HoldService(settings).fetch(page);
        const Pagination<Hold> reply = co_await std::move(fetching);
        for (const Hold& hold : reply.records)
            if (hold.book && hold.book->slug == slug && isActive(hold))
                co_return hold;
        // With a totalPage of 3, pages 1, 2 and 3 are read and the search stops, as 3 >= 3. An
        // empty page stops it too, whatever totalPage says.
        if (reply.records.empty() || reply.currentPage >= reply.totalPage)
            co_return std::nullopt;
    }
}

// The locale is fixed, so 5 March 2021 reads "05 March 2021" on every system.
QString dayText(const QDate& day)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, QStringLiteral("dd MMMM yyyy"));
}

}  // namespace

HoldPanel::HoldPanel(const AppContext& context, QString slug, bool noCopyFree, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_slug(std::move(slug))
    , m_noCopyFree(noCopyFree)
{
    setObjectName(QStringLiteral("holdPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::space::detailGap);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("holdState"));
    // The label also shows messages from failed calls, so any markup in them must appear as plain
    // characters.
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_state);
    const auto makeButton = [this, column](const QString& label, const char* name, Theme::style::Role role) {
        auto* button = new QPushButton(label, this);
        button->setObjectName(QString::fromLatin1(name));
        Theme::style::setRole(*button, role);
        button->setMinimumHeight(Theme::size::actionButton);
        column->addWidget(button);
        return button;
    };
    m_place = makeButton(tr("Place hold"), "placeHoldButton", Theme::style::Role::primary);
    m_cancel = makeButton(tr("Cancel hold"), "cancelHoldButton", Theme::style::Role::neutral);
    connect(m_place, &QPushButton::clicked, this, &HoldPanel::placeHold);
    connect(m_cancel, &QPushButton::clicked, this, &HoldPanel::askCancel);
    // Hidden before followCapabilities runs, because that may start the search that shows them
    // again. An explicit hide also keeps a child hidden when its parent is shown.
    m_state->hide();
    m_place->hide();
    m_cancel->hide();
    followCapabilities();
}

// A ready hold is handled first, so its queue position is ignored. Otherwise position 1 reads
// "next in the queue", position 3 reads "number 3 in the queue", and a missing position leaves the
// plain sentence.
QString HoldPanel::stateText(const Hold& hold)
{
    if (hold.status == QStringLiteral("ready"))
        return hold.pickupUntil ? tr("A copy is set aside for you until %1.").arg(dayText(*hold.pickupUntil))
                                : tr("A copy is set aside for you.");
    if (hold.position)
        return *hold.position == 1 ? tr("You hold this book: you are next in the queue.")
                                   : tr("You hold this book: number %1 in the queue.").arg(*hold.position);
    return tr("You hold this book.");
}

void HoldPanel::followCapabilities()
{
    auto& capabilities = m_context.holders().get<CapabilitiesCubit>();
    // Runs on every state change of the cubit, so it returns early unless the answer differs from
    // m_offered; otherwise each change would start another search.
    const auto apply = [this, &capabilities] {
        const bool offered = capabilities.hasHolds();
        if (offered == m_offered)
            return;
        m_offered = offered;
        if (m_offered)
            findHold();
    };
    connect(&capabilities, &CubitBase::stateChanged, this, apply);
    // Covers an answer that was known before this panel existed. The connection above is made
    // before ensureKnown, so an answer it brings is not missed.
    apply();
    capabilities.ensureKnown();
}

void HoldPanel::findHold()
{
    auto reading = m_context.account().storedUser();
    m_calls.run(
        this, std::move(reading),
        [this](const std::optional<User>& user) {
            // Kept for placeHold, which sends a visitor to sign in. A visitor causes no request
            // for holds but can still be shown the place button.
            m_signedIn = user.has_value();
            if (!m_signedIn) {
                showHold(std::nullopt);
                return;
            }
            auto finding = activeHoldOn(m_context.holders().settings(), m_slug);
            m_calls.run(
                this, std::move(finding), [this](const std::optional<Hold>& hold) { showHold(hold); },
                [this](const QString& message) {
                    // showHold empties and hides the label, so it must come before the message is
                    // set.
                    showHold(std::nullopt);
                    m_state->setText(message);
                    m_state->show();
                });
        },
        [this](const QString&) { showHold(std::nullopt); });
}

// An inactive hold is stored but drawn as none. Without an active hold, the place button appears
// only if m_noCopyFree is set; with a copy on the shelf the panel stays empty.
void HoldPanel::showHold(std::optional<Hold> hold)
{
    m_hold = std::move(hold);
    const bool holding = m_offered && m_hold && isActive(*m_hold);
    m_state->setText(holding ? stateText(*m_hold) : QString());
    m_state->setVisible(holding);
    m_cancel->setVisible(holding);
    m_place->setVisible(m_offered && !holding && m_noCopyFree);
}

void HoldPanel::placeHold()
{
    if (!m_signedIn) {
        // A visitor signs in first and comes back to this book.
        Router& router = m_context.router();
        router.setAfterSignIn(QStringLiteral("/book/") + m_slug);
        router.replaceWith(QStringLiteral("/auth/login"));
        CustomSnackbar(&m_context.messages(), MessageSubject::account())
            .showMaterial(tr("Sign in to hold"), ContentType::help,
                tr("Sign in to hold this book; you will come back to it afterwards."));
        return;
    }
    // Both callbacks below hide the overlay first; a new way out of this call must do so too, or
    // it stays up.
    m_context.busyOverlay().show();
    auto placing = HoldService(m_context.holders().settings()).place(m_slug);
    m_calls.run(
        this, std::move(placing),
        [this](const Hold& hold) {
            m_context.busyOverlay().hide();
            // The hold in the reply is drawn directly, without another search.
            showHold(hold);
            CustomSnackbar(&m_context.messages(), MessageSubject::borrowing())
                .showSnackbar(tr("Hold placed"), stateText(hold));
        },
        [this](const QString& message) {
            m_context.busyOverlay().hide();
            showFailure(message);
        });
}

void HoldPanel::askToCancel(QWidget* owner, std::function<void()> cancel)
{
    QWidget* window = owner->window();
    // "Cancel" would read as the answer that cancels the hold: the way out names what it keeps.
    auto* dialog = new QuestionDialog(window,
        {.width = qRound(Responsive(window).scale(Theme::adminShell::dialogWidth)),
            .title = tr("Cancel this hold?"),
            .description = tr("You give up your place in the queue for this book."),
            .cancelText = tr("Keep hold"),
            .confirm = true});
    // The dialog is a child of the window, not of the owner, so without this it would stay open
    // after the owner has gone.
    connect(owner, &QObject::destroyed, dialog, &QObject::deleteLater);
    connect(dialog, &QuestionDialog::accepted, owner, std::move(cancel));
    dialog->open();
}

void HoldPanel::askCancel()
{
    // The service is told which hold to cancel by its id, so without one the question is not
    // asked.
    if (!m_hold || !m_hold->id)
        return;
    askToCancel(this, [this] { cancelHold(); });
}

void HoldPanel::cancelHold()
{
    // Checked again because m_hold may have been replaced while the dialog was open, and the id is
    // dereferenced below.
    if (!m_hold || !m_hold->id)
        return;
    m_context.busyOverlay().show();
    auto cancelling = HoldService(m_context.holders().settings()).cancel(*m_hold->id);
    m_calls.run(
        this, std::move(cancelling),
        [this](const Hold& hold) {
            m_context.busyOverlay().hide();
            // If the returned hold is no longer waiting or ready, this hides the cancel button and
            // brings back the place button when no copy is free.
            showHold(hold);
            CustomSnackbar(&m_context.messages(), MessageSubject::borrowing())
                .showSnackbar(tr("Hold cancelled"), tr("You no longer hold this book."));
        },
        [this](const QString& message) {
            m_context.busyOverlay().hide();
            showFailure(message);
            findHold();  // show what the library holds now
        });
}

void HoldPanel::showFailure(const QString& message)
{
    CustomSnackbar(&m_context.messages(), MessageSubject::borrowing())
        .showMaterial(tr("Oh No!"), ContentType::failure, message);
}
