#pragma once

#include "core/service/service_settings.h"
#include "cubit/circulation/desk_line.h"
#include "models/desk_replies.h"
#include "models/policy.h"

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

class DeskService;

// One visit of the circulation desk: the patron in front of it, the mode, the results
// of this visit (newest first) and what Ctrl+Z can take back.
//
// Every scan is queued and handled strictly one after another, each from the state the
// one before it left (a card scan makes a patron current for the items after it), so a
// burst typed faster than the library answers is handled in order, none lost and none
// twice. Nothing here waits for a person: a refusal is a line, not a question; only a
// typed name that fits several patrons stops the queue until one is chosen.
class CirculationDesk : public QObject {
    Q_OBJECT
public:
    explicit CirculationDesk(ServiceSettings settings, QObject* parent = nullptr);
    ~CirculationDesk() override;

    DeskMode mode() const { return m_mode; }
    void setMode(DeskMode mode);

    // Queues a scanned or typed code (blank text is ignored).
    void scan(const QString& code);
    // Queues taking back the last check-out or check-in of this visit.
    void undo();
    // Answers patronChoiceNeeded: the chosen one becomes current (nothing: none of them).
    void choosePatron(std::optional<User> chosen);
    // The desk is free for the next patron.
    void clearPatron();
    // Asks again for the current patron's lends.
    void refreshPatron();

    const std::optional<PatronAtDesk>& patron() const { return m_patron; }
    const std::vector<DeskLine>& lines() const { return m_lines; }
    const std::optional<Policy>& policy() const { return m_policy; }
    // Why the current patron cannot borrow now, or nothing when they can.
    std::optional<QString> borrowBlock() const;
    // Scans waiting or being handled.
    int pending() const { return int(m_queue.size()) + (m_running ? 1 : 0); }
    bool choosing() const { return m_choosing; }
    bool canUndo() const { return !m_undoable.empty(); }

    // The key the service knows a patron by: the card, else the e-mail, else the id.
    static QString patronKey(const User& user);

Q_SIGNALS:
    void modeChanged(DeskMode mode);
    void patronChanged();
    void lineAdded(const DeskLine& line);
    void pendingChanged(int pending);
    // Several patrons fit a typed name or e-mail; answer with choosePatron.
    void patronChoiceNeeded(const std::vector<User>& candidates, const QString& typed);

private:
    struct Scan {
        QString code;
    };
    struct Undo { };
    struct Refresh { };
    struct Choose {
        User patron;
    };
    using Work = std::variant<Scan, Undo, Refresh, Choose>;
    // What one check-out or check-in needs to be taken back.
    struct Undoable {
        DeskLine::Kind kind;  // CheckedOut or CheckedIn
        QString barcode;
        QString patronKey;  // who had it, for a check-in to be lent again
        QString patronName;
        QString title;
    };

    void enqueue(Work work);
    QCoro::Task<void> drain();
    QCoro::Task<void> handle(Scan scan);
    QCoro::Task<void> handleUndo();
    QCoro::Task<void> handleRefresh();
    QCoro::Task<void> handleChoose(User chosen);
    QCoro::Task<void> findPatronByText(const QString& text);
    QCoro::Task<void> checkOut(const QString& barcode, const QString& title);
    QCoro::Task<void> checkIn(const QString& barcode, const QString& title);
    QCoro::Task<void> renew(const QString& barcode, const QString& title);
    // Sends one request about an item: its answer goes to `answered`, its refusal becomes a
    // refused line, an ended session goes on up to the queue.
    template <typename Reply>
    QCoro::Task<void> sendForItem(QCoro::Task<Reply> (DeskService::*request)(const QString&), QString barcode,
        QString title, void (CirculationDesk::*answered)(const Reply&, const QString&, const QString&));
    void checkedIn(const CheckinResult& result, const QString& barcode, const QString& title);
    void renewed(const Lend& lend, const QString& barcode, const QString& title);
    QCoro::Task<void> loadPolicy();
    void makeCurrent(PatronAtDesk patron);
    void add(DeskLine line);
    void refuse(const QString& code, const QString& message, const QString& title = {});
    // The current patron's lends as the desk changed them.
    void rememberLend(const Lend& lend);
    void forgetLend(const QString& barcode);

    ServiceSettings m_settings;
    DeskMode m_mode = DeskMode::CheckOut;
    std::deque<Work> m_queue;
    bool m_running = false;
    bool m_choosing = false;
    bool m_stopped = false;  // the session ended: nothing more is sent
    std::optional<PatronAtDesk> m_patron;
    bool m_patronChanged = false;  // lends changed here since the library described the patron
    std::optional<Policy> m_policy;
    std::vector<DeskLine> m_lines;  // newest first
    std::vector<Undoable> m_undoable;  // oldest first
};
