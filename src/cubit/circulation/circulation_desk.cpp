/*
 * Turns scans and desk commands into library requests, one at a time, and records what became of
 * each item as a line. Public calls put work on one queue; drain takes it off and waits for the
 * matching handler before it takes the next. The handlers share the current patron, the lines and
 * the undo list, so a card handled first decides whom the next item is lent to. The desk can be
 * destroyed while a request is out, so handlers test that it is still there before they touch it
 * again. An ended session stops the queue for good.
 */
#include "cubit/circulation/circulation_desk.h"

#include "core/helper/long_date.h"
#include "core/repositories/admin_user_service.h"
#include "core/repositories/desk_service.h"
#include "core/repositories/policy_service.h"

#include <QPointer>
#include <algorithm>

namespace {

// Prefers the lend's own due date and falls back to the text in finishDate.
std::optional<QDate> dueOf(const Lend& lend)
{
    if (lend.dueDate)
        return lend.dueDate;
    if (lend.finishDate) {
        // Only the first ten characters, the length of yyyy-MM-dd, are parsed, so a time behind
        // the day does no harm; text that is no date yields nothing rather than an invalid date.
        const QDate date = QDate::fromString(lend.finishDate->left(10), Qt::ISODate);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QString titleOf(const Lend& lend, const QString& fallback)
{
    return lend.book && lend.book->title && !lend.book->title->isEmpty() ? *lend.book->title : fallback;
}

// Unlike titleOf, this returns an empty name as it stands; the fallback serves only a missing user
// or name.
QString nameOf(const Lend& lend, const QString& fallback = {})
{
    return lend.user && lend.user->name ? *lend.user->name : fallback;
}

// Case is ignored, so a typed "ab12" finds the lend of "AB12". A lend without a copy never
// matches, which is why checkOut fills one in.
bool isLendOf(const PatronLend& held, const QString& barcode)
{
    return held.lend.copy && held.lend.copy->barcode.compare(barcode, Qt::CaseInsensitive) == 0;
}

}  // namespace

CirculationDesk::CirculationDesk(ServiceSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // Runs on by itself: the desk can be used at once, and m_policy stays empty until the answer
    // comes.
    loadPolicy();
}

CirculationDesk::~CirculationDesk() = default;

QString CirculationDesk::patronKey(const User& user)
{
    if (user.card && !user.card->isEmpty())
        return *user.card;
    if (user.email && !user.email->isEmpty())
        return *user.email;
    // An empty card or e-mail counts as missing; a user with none of the three gets an empty key.
    return user.id ? QString::number(*user.id) : QString();
}

void CirculationDesk::setMode(DeskMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void CirculationDesk::scan(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty())
        enqueue(Scan{trimmed});
}

void CirculationDesk::undo()
{
    enqueue(Undo{});
}

void CirculationDesk::refreshPatron()
{
    if (m_patron)
        enqueue(Refresh{});
}

void CirculationDesk::clearPatron()
{
    if (!m_patron)
        return;
    // Queue and undo list stay as they are: scans still waiting are handled with no patron at the
    // desk.
    m_patron.reset();
    Q_EMIT patronChanged();
}

void CirculationDesk::choosePatron(std::optional<User> chosen)
{
    // Without an open question there is nothing to answer, so a second answer is ignored.
    if (!m_choosing)
        return;
    m_choosing = false;
    if (chosen)
        m_queue.push_front(Choose{std::move(*chosen)});  // before the scans that waited for it
    Q_EMIT pendingChanged(pending());
    // If a listener answers patronChoiceNeeded at once, drain is still running and its loop picks
    // the choice up; a second drain would handle two items at the same time.
    if (!m_running)
        drain();
}

// Only informs the screen: a scan is sent whatever this returns, and the service decides.
std::optional<QString> CirculationDesk::borrowBlock() const
{
    if (!m_patron)
        return std::nullopt;
    // The library's own reason while the lends are as it saw them; after a change here
    // the desk works it out from the lends and the rules, as the library would.
    if (m_patron->refusal && !m_patronChanged)
        return m_patron->refusal;
    // Until the rules have arrived a late book is taken to block, while the limit on the number of
    // books below is left out.
    const bool blockLate = m_policy ? m_policy->blockWhenOverdue : true;
    if (blockLate) {
        for (const PatronLend& held : m_patron->lends)
            if (held.late) {
                const std::optional<QDate> due = dueOf(held.lend);
                return tr("Has a late book (“%1”%2): it must come back before anything more is lent.")
                    .arg(titleOf(held.lend, tr("a book")), due ? tr(", due %1").arg(longDate(*due)) : QString());
            }
    }
    // With maxLoans 5, a patron with 4 books may borrow one more and a patron with 5 may not.
    if (m_policy && int(m_patron->lends.size()) >= m_policy->maxLoans)
        return tr("Has %1 books out, the most the loan rules allow: one must come back first.")
            .arg(m_patron->lends.size());
    return std::nullopt;
}

void CirculationDesk::enqueue(Work work)
{
    if (m_stopped)
        return;
    m_queue.push_back(std::move(work));
    Q_EMIT pendingChanged(pending());
    // While a choice is open, work only gathers; choosePatron starts the queue again.
    if (!m_running && !m_choosing)
        drain();
}

// The only place that takes work off the queue. m_running keeps it to one loop at a time, which is
// what holds the scans in order.
QCoro::Task<void> CirculationDesk::drain()
{
    // Becomes null when the desk is destroyed during a wait; after that no member may be read, not
    // even m_running.
    QPointer<CirculationDesk> alive(this);
    m_running = true;
    while (!m_queue.empty() && !m_choosing && !m_stopped) {
        // Taken off before it is handled, because a choice may be pushed to the front meanwhile
        // and pop_front would then remove that instead. The item in hand stays in pending through
        // m_running.
        Work work = std::move(m_queue.front());
        m_queue.pop_front();
        // Stays empty for work other than a scan, so a failed refresh gives a refused line without
        // a code.
        QString code;
        try {
            if (auto* scanned = std::get_if<Scan>(&work)) {
                code = scanned->code;
                auto handling = handle(std::move(*scanned));
                co_await std::move(handling);
            } else if (std::holds_alternative<Undo>(work)) {
                auto undoing = handleUndo();
                co_await std::move(undoing);
            } else if (std::holds_alternative<Refresh>(work)) {
                auto refreshing = handleRefresh();
                co_await std::move(refreshing);
            } else if (auto* choice = std::get_if<Choose>(&work)) {
                auto choosing = handleChoose(std::move(choice->patron));
                co_await std::move(choosing);
            }
        } catch (const SessionEndedError&) {
            if (!alive)
                co_return;
            // The sign-in screen takes over; what is still queued is not sent.
            m_stopped = true;
            m_queue.clear();
        } catch (const std::exception& e) {
            if (!alive)
                co_return;
            refuse(code, messageOf(e));
        }
        if (!alive)
            co_return;
        Q_EMIT pendingChanged(pending());
    }
    // Must fall before the last signal, or pending would still report 1 with an empty queue. If a
    // choice stopped the loop, the waiting scans stay in the count.
    m_running = false;
    Q_EMIT pendingChanged(pending());
}

QCoro::Task<void> CirculationDesk::handle(Scan scan)
{
    QPointer<CirculationDesk> alive(this);
    const QString code = scan.code;
    // The mode is read when the scan's turn comes, not when it was queued. In check-in and renew
    // mode the code goes out as an item's barcode without a lookup, so a card scanned there does
    // not change the patron.
    if (m_mode == DeskMode::CheckIn) {
        auto checking = checkIn(code, QString());
        co_await std::move(checking);
        co_return;
    }
    if (m_mode == DeskMode::Renew) {
        auto renewing = renew(code, QString());
        co_await std::move(renewing);
        co_return;
    }
    auto looking = DeskService(m_settings).lookup(code);
    std::optional<DeskLookup> found = co_await std::move(looking);
    if (!alive)
        co_return;
    // No card or item has this code, so it is tried as a typed name or e-mail.
    if (!found) {
        auto finding = findPatronByText(code);
        co_await std::move(finding);
        co_return;
    }
    if (auto* patron = std::get_if<PatronAtDesk>(&*found)) {
        makeCurrent(std::move(*patron));
        co_return;
    }
    const Copy& copy = std::get<Copy>(*found);
    const QString title = copy.book && !copy.book->title.isEmpty() ? copy.book->title : copy.barcode;
    // With a patron at the desk each copy is sent for check-out, even one marked on loan; the
    // service judges it.
    if (m_patron) {
        auto lending = checkOut(copy.barcode, title);
        // With nobody at the desk, a copy on loan is taken as coming back, so returns work in
        // check-out mode too.
        co_await std::move(lending);
    } else if (copy.status == Copy::Status::OnLoan) {
        auto returning = checkIn(copy.barcode, title);
        co_await std::move(returning);
    } else {
        refuse(code, tr("No patron at the desk: scan their card first, then the book."), title);
    }
}

// Needs a current patron when called; handle makes sure of that.
QCoro::Task<void> CirculationDesk::checkOut(const QString& barcode, const QString& title)
{
    QPointer<CirculationDesk> alive(this);
    // A copy, because clearPatron may empty m_patron while the request is out, and the line and
    // the undo entry must still name who borrowed.
    const User patron = m_patron->patron;
    const QString patronName = patron.name.value_or(QString());
    try {
        auto lending = DeskService(m_settings).checkout(patronKey(patron), barcode);
        Lend lend = co_await std::move(lending);
        if (!alive)
            co_return;
        // Without the barcode forgetLend could not find this lend when the book comes back.
        if (!lend.copy)
            lend.copy = CopyRef{std::nullopt, barcode};
        DeskLine line;
        line.kind = DeskLine::Kind::CheckedOut;
        line.code = barcode;
        line.title = titleOf(lend, title);
        line.patron = nameOf(lend, patronName);
        line.due = dueOf(lend);
        m_undoable.push_back({DeskLine::Kind::CheckedOut, barcode, patronKey(patron), line.patron, line.title});
        // The lend joins the list only if the same patron is still at the desk; the line and the
        // undo entry are made either way.
        if (m_patron && m_patron->patron.id == patron.id)
            rememberLend(lend);
        add(std::move(line));
    } catch (const SessionEndedError&) {
        // Not a refusal of this book: it goes up to drain, which empties the queue.
        throw;
    } catch (const std::exception& e) {
        if (!alive)
            co_return;
        // Filled in here because refuse would name whoever is at the desk now, not the patron the
        // request was for.
        DeskLine line;
        line.code = barcode;
        line.title = title;
        line.patron = patronName;
        line.message = messageOf(e);
        add(std::move(line));
    }
}

// Not a coroutine itself: both strings are copied into sendForItem's parameters before this
// returns, so handle may pass a temporary.
QCoro::Task<void> CirculationDesk::checkIn(const QString& barcode, const QString& title)
{
    return sendForItem(&DeskService::checkin, barcode, title, &CirculationDesk::checkedIn);
}

QCoro::Task<void> CirculationDesk::renew(const QString& barcode, const QString& title)
{
    return sendForItem(&DeskService::renew, barcode, title, &CirculationDesk::renewed);
}

// The strings are taken by value: a caller may pass a temporary, and the answer comes
// after the statement that made it has ended.
template <typename Reply>
QCoro::Task<void> CirculationDesk::sendForItem(QCoro::Task<Reply> (DeskService::*request)(const QString&),
    QString barcode, QString title, void (CirculationDesk::*answered)(const Reply&, const QString&, const QString&))
{
    QPointer<CirculationDesk> alive(this);
    try {
        auto sending = (DeskService(m_settings).*request)(barcode);
        const Reply reply = co_await std::move(sending);
        if (!alive)
            co_return;
        (this->*answered)(reply, barcode, title);
    } catch (const SessionEndedError&) {
        throw;
    } catch (const std::exception& e) {
        if (!alive)
            co_return;
        refuse(barcode, messageOf(e), title);
    }
}

void CirculationDesk::checkedIn(const CheckinResult& result, const QString& barcode, const QString& title)
{
    DeskLine line;
    line.kind = DeskLine::Kind::CheckedIn;
    line.code = barcode;
    // In check-in mode no title is known beforehand, so the barcode stands in when the answer has
    // none either.
    line.title = titleOf(result.lend, title.isEmpty() ? barcode : title);
    line.patron = nameOf(result.lend);
    line.lateDays = result.lateDays;
    line.readyHold = result.hold;
    // Undoing a check-in means lending again to the same person; if the answer names no user, no
    // entry is made and undo goes to the one before.
    if (result.lend.user)
        m_undoable.push_back(
            {DeskLine::Kind::CheckedIn, barcode, patronKey(*result.lend.user), line.patron, line.title});
    // Changes the list only if the book was out to the patron now at the desk; anyone may bring a
    // book back.
    forgetLend(barcode);
    add(std::move(line));
}

void CirculationDesk::renewed(const Lend& lend, const QString& barcode, const QString& title)
{
    DeskLine line;
    line.kind = DeskLine::Kind::Renewed;
    line.code = barcode;
    line.title = titleOf(lend, title.isEmpty() ? barcode : title);
    line.patron = nameOf(lend);
    line.due = dueOf(lend);
    if (m_patron) {
        // The id counts only when the answer has one, since two missing ids compare equal and
        // would match every lend without an id.
        for (PatronLend& held : m_patron->lends)
            if ((lend.id && held.lend.id == lend.id) || isLendOf(held, barcode)) {
                held.lend = lend;
                // A renewed book no longer counts as late, so borrowBlock stops naming it. No undo
                // entry is made for a renewal.
                held.late = false;
                held.dueSoon = false;
            }
        m_patronChanged = true;
        Q_EMIT patronChanged();
    }
    add(std::move(line));
}

QCoro::Task<void> CirculationDesk::handleUndo()
{
    QPointer<CirculationDesk> alive(this);
    if (m_undoable.empty()) {
        refuse(QString(), tr("Nothing to undo: no check-out or check-in at this desk visit yet."));
        co_return;
    }
    const Undoable last = m_undoable.back();
    // Removed before the request goes out, so the next undo takes the entry before it, even if
    // this one fails.
    m_undoable.pop_back();
    DeskLine line;
    line.kind = DeskLine::Kind::Undone;
    line.code = last.barcode;
    line.title = last.title;
    line.patron = last.patronName;
    try {
        // A check-out is undone by a check-in and the other way round; neither adds an undo entry,
        // so repeated undo walks further back instead of switching to and fro.
        if (last.kind == DeskLine::Kind::CheckedOut) {
            auto returning = DeskService(m_settings).checkin(last.barcode);
            co_await std::move(returning);
            if (!alive)
                co_return;
            line.message = tr("Check-out taken back");
            forgetLend(last.barcode);
        } else {
            auto lending = DeskService(m_settings).checkout(last.patronKey, last.barcode);
            const Lend lend = co_await std::move(lending);
            if (!alive)
                co_return;
            line.message = tr("Check-in taken back: lent again");
            line.due = dueOf(lend);
            // The book goes back to whoever had it, who need not be the patron at the desk now;
            // only that patron's list may gain the lend.
            if (m_patron && patronKey(m_patron->patron) == last.patronKey)
                rememberLend(lend);
        }
        add(std::move(line));
    } catch (const SessionEndedError&) {
        throw;
    } catch (const std::exception& e) {
        if (!alive)
            co_return;
        refuse(last.barcode, tr("Could not undo: %1").arg(messageOf(e)), last.title);
    }
}

QCoro::Task<void> CirculationDesk::handleRefresh()
{
    QPointer<CirculationDesk> alive(this);
    // Tested again, as the patron may have been cleared while this waited in the queue.
    if (!m_patron)
        co_return;
    auto looking = DeskService(m_settings).lookup(patronKey(m_patron->patron));
    std::optional<DeskLookup> found = co_await std::move(looking);
    if (!alive)
        co_return;
    // An answer that is not a patron leaves the current one and their lends in place.
    if (found && std::holds_alternative<PatronAtDesk>(*found))
        makeCurrent(std::get<PatronAtDesk>(std::move(*found)));
}

QCoro::Task<void> CirculationDesk::findPatronByText(const QString& text)
{
    QPointer<CirculationDesk> alive(this);
    auto searching = AdminUserService(m_settings).search(text);
    const Pagination<User> found = co_await std::move(searching);
    if (!alive)
        co_return;
    if (found.records.empty()) {
        refuse(text, tr("Nothing has the code “%1”: check the label, or type the patron's name or e-mail.").arg(text));
    } else if (found.records.size() == 1) {
        // One match needs no question and is handled as if it had been chosen.
        auto choosing = handleChoose(found.records.front());
        co_await std::move(choosing);
    } else {
        // Set before the signal: a listener may call choosePatron at once, and that is ignored
        // unless a choice is open. It also ends drain's loop, so later scans wait for the patron
        // they belong to.
        m_choosing = true;
        Q_EMIT patronChoiceNeeded(found.records, text);
    }
}

QCoro::Task<void> CirculationDesk::handleChoose(User chosen)
{
    QPointer<CirculationDesk> alive(this);
    // The lookup brings the patron's lends; a library that finds nobody by that key
    // still lets the desk lend to them.
    auto looking = DeskService(m_settings).lookup(patronKey(chosen));
    std::optional<DeskLookup> found = co_await std::move(looking);
    if (!alive)
        co_return;
    // If the lookup finds no patron, the chosen user is taken with no lends and no refusal.
    if (found && std::holds_alternative<PatronAtDesk>(*found))
        makeCurrent(std::get<PatronAtDesk>(std::move(*found)));
    else
        makeCurrent(PatronAtDesk{std::move(chosen), {}, {}, std::nullopt});
}

QCoro::Task<void> CirculationDesk::loadPolicy()
{
    QPointer<CirculationDesk> alive(this);
    try {
        auto fetching = PolicyService(m_settings).fetch();
        Policy policy = co_await std::move(fetching);
        if (!alive)
            co_return;
        m_policy = std::move(policy);
        if (m_patron)
            Q_EMIT patronChanged();  // the reason they cannot borrow may change
    } catch (const std::exception&) {
        // Without the rules the desk still works: the service refuses what they forbid.
    }
}

void CirculationDesk::makeCurrent(PatronAtDesk patron)
{
    m_patron = std::move(patron);
    // The lends are as the library sees them again, so borrowBlock goes back to the library's own
    // reason.
    m_patronChanged = false;
    Q_EMIT patronChanged();
}

void CirculationDesk::add(DeskLine line)
{
    m_lines.insert(m_lines.begin(), line);
    // Sends the local line, not the stored one, so the reference holds even if a listener causes
    // another line to be inserted.
    Q_EMIT lineAdded(line);
}

void CirculationDesk::refuse(const QString& code, const QString& message, const QString& title)
{
    DeskLine line;
    line.kind = DeskLine::Kind::Refused;
    line.code = code;
    line.title = title;
    // The patron at the desk now, or an empty name when there is none.
    line.patron = m_patron ? m_patron->patron.name.value_or(QString()) : QString();
    line.message = message;
    add(std::move(line));
}

// Needs a current patron; both callers test for one first. A new lend starts as neither late nor
// due soon.
void CirculationDesk::rememberLend(const Lend& lend)
{
    m_patron->lends.push_back(PatronLend{lend, false, false});
    m_patronChanged = true;
    Q_EMIT patronChanged();
}

void CirculationDesk::forgetLend(const QString& barcode)
{
    if (!m_patron)
        return;
    auto& lends = m_patron->lends;
    const auto before = lends.size();
    lends.erase(std::remove_if(lends.begin(), lends.end(), [&](const PatronLend& l) { return isLendOf(l, barcode); }),
        lends.end());
    // If nothing was removed, the library's view of the patron still holds, so its refusal stays
    // in force and no signal goes out.
    if (lends.size() != before) {
        m_patronChanged = true;
        Q_EMIT patronChanged();
    }
}
