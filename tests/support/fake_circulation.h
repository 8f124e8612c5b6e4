/*
 * Answers a fake server's requests from patrons and copies held in memory. A request enters
 * through answer(), which takes the mutex; answerLocked() then picks a handler by path, and the
 * handler finds the rows, changes the copy and builds the JSON reply. The public methods take the
 * same mutex, which is not recursive, so private helpers rely on it being held and must not call
 * the public ones. Loans and holds have no tables of their own: they are fields of the copy, moved
 * on by check-out and check-in.
 */
#pragma once

// A small lending library behind the fake server: patrons with cards, copies with
// barcodes, and the capabilities, lookup, check-out, check-in, renew, policy and user
// search requests a circulation desk sends, kept consistently (a copy is lent to one
// patron at a time, max_loans is kept, a check-in needs a lend). Every answer can be
// slowed, so that a burst of scans arrives faster than the library answers.
#include "fake_server.h"
#include "models/json.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeCirculation {
public:
    // An id must not be 0, because the copies use 0 for "no patron".
    struct Patron {
        int id;
        std::string name;
        std::string email;
        std::string card;
    };
    // Each copy stands for a book of its own: `id` goes out both as the copy's id and as the
    // book's.
    struct CopyState {
        int id;
        std::string barcode;
        std::string title;
        std::string slug;
        int borrower = 0;  // patron id; 0 when on the shelf
        // Stays after a check-in, so only `borrower` tells whether the copy is out.
        int lendId = 0;
        int renewals = 0;
        QDate due;
        QDate started;
        int waitingHolder = 0;  // patron id of a waiting hold on this copy's title
        int setAsideFor = 0;  // patron id of the ready hold this copy is kept for
        int holdId = 0;
    };
    struct Counts {
        // Keyed by the barcode as stored, not as scanned, so "abc1" and "ABC1" add to one entry.
        // The two request counters below also include refused requests.
        std::map<std::string, int> checkouts;  // barcode → successful check-outs
        std::map<std::string, int> checkins;
        int checkoutRequests = 0;
        int checkinRequests = 0;
    };

    // These settings are read while answering and have no lock of their own, so set them before
    // requests come in.
    int maxLoans = 10;
    int maxRenewals = 2;
    int delayMs = 0;  // every answer waits this long
    QDate today = QDate::currentDate();

    void addPatron(int id, const std::string& name, const std::string& email, const std::string& card)
    {
        std::lock_guard lock(m_mutex);
        m_patrons.push_back({id, name, email, card});
    }
    void addCopy(const std::string& barcode, const std::string& title)
    {
        std::lock_guard lock(m_mutex);
        // Copies are never removed, so size plus one is unique: the first copy gets id 1 and the
        // slug "book-1".
        const int id = int(m_copies.size()) + 1;
        // The values follow the declaration order of CopyState; a field added in the middle must
        // be added here too.
        m_copies.push_back({id, barcode, title, "book-" + std::to_string(id), 0, 0, 0, {}, {}, 0, 0, 0});
    }
    // Puts a copy out to a patron already, due on `due`.
    void lend(const std::string& barcode, int patronId, QDate due)
    {
        // The copy must have been added before. This skips the loan limit and the counters, so a
        // test can set up any starting state.
        std::lock_guard lock(m_mutex);
        CopyState* copy = findCopy(barcode);
        copy->borrower = patronId;
        copy->lendId = ++m_lastLend;
        copy->due = due;
        // Counts back the loan length used by checkout(): due on the 20th means lent on the 6th.
        copy->started = due.addDays(-14);
    }
    // A patron waits for this (lent) copy's title: its check-in sets the copy aside for them.
    void placeHold(const std::string& barcode, int patronId)
    {
        std::lock_guard lock(m_mutex);
        CopyState* copy = findCopy(barcode);
        // Only noted here; the copy becomes set aside when checkin() moves this id to
        // `setAsideFor`.
        copy->waitingHolder = patronId;
        copy->holdId = ++m_lastHold;
    }
    int holdPickupDays = 7;

    Counts counts() const
    {
        std::lock_guard lock(m_mutex);
        return m_counts;
    }
    int onLoanTo(int patronId) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const CopyState& c : m_copies)
            n += c.borrower == patronId;
        return n;
    }

    // Installs this library as the server's responder (the library must outlive the server's use of it).
    void serveFrom(FakeServer& server)
    {
        server.setResponder([this](const RecordedRequest& request) { return answer(request); });
    }

    // The library's answer to one request, for a responder that answers some requests itself.
    ScriptedReply answer(const RecordedRequest& request)
    {
        // Held for the whole answer, so requests of a burst change the copies one after another.
        // The delay is not slept here but handed on in the reply, so it does not prolong the lock.
        std::lock_guard lock(m_mutex);
        return answerLocked(request);
    }

private:
    static QByteArray dataOf(const Json& data)
    {
        Json body = Json::object();
        body["data"] = data;
        return QByteArray::fromStdString(body.dump());
    }
    ScriptedReply reply(int status, const Json& body) const
    {
        ScriptedReply r = ScriptedReply::json(status, QByteArray::fromStdString(body.dump()));
        r.delayMs = delayMs;
        return r;
    }
    ScriptedReply ok(const Json& data, int status = 200) const
    {
        ScriptedReply r = ScriptedReply::json(status, dataOf(data));
        r.delayMs = delayMs;
        return r;
    }
    // The message goes in a list under the field's name, as in {"error":{"item":["This copy is not
    // on loan."]}}, with status 422.
    ScriptedReply refuse(const char* field, const std::string& message) const
    {
        Json body = Json::object();
        body["error"][field] = Json::array({message});
        return reply(422, body);
    }
    ScriptedReply notFound() const
    {
        Json body = Json::object();
        body["meta"]["message"] = "Nothing has that code.";
        return reply(404, body);
    }

    static bool sameCode(const std::string& a, const std::string& b)
    {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
    }
    // The pointer leads into the vector, so it is good only while the lock is held: addCopy() may
    // move the elements. With equal barcodes the first one added is found.
    CopyState* findCopy(const std::string& barcode)
    {
        for (CopyState& c : m_copies)
            if (sameCode(c.barcode, barcode))
                return &c;
        return nullptr;
    }
    // One key may be a card, an e-mail or the id in digits; the first patron that matches in any
    // of the three ways is taken.
    Patron* findPatron(const std::string& key)
    {
        for (Patron& p : m_patrons)
            if (sameCode(p.card, key) || sameCode(p.email, key) || std::to_string(p.id) == key)
                return &p;
        return nullptr;
    }
    Patron* patronById(int id)
    {
        for (Patron& p : m_patrons)
            if (p.id == id)
                return &p;
        return nullptr;
    }
    static Json userJson(const Patron& p)
    {
        Json u = Json::object();
        u["id"] = p.id;
        u["name"] = p.name;
        u["email"] = p.email;
        u["card"] = p.card;
        return u;
    }
    Json lendJson(const CopyState& c, bool returned)
    {
        Json l = Json::object();
        l["id"] = c.lendId;
        l["start_date"] = c.started.toString(Qt::ISODate).toStdString() + " 00:00:00.000";
        l["finish_date"] = c.due.toString(Qt::ISODate).toStdString() + " 00:00:00.000";
        l["returned"] = returned;
        l["book"] = Json{{"id", c.id}, {"title", c.title}, {"slug", c.slug}};
        // The reader comes from `borrower`, so call this before a check-in clears it, or the lend
        // goes out without a user.
        if (const Patron* p = patronById(c.borrower))
            l["user"] = userJson(*p);
        l["copy"] = Json{{"id", c.id}, {"barcode", c.barcode}};
        l["renewals"] = c.renewals;
        l["due_date"] = c.due.toString(Qt::ISODate).toStdString();
        return l;
    }
    Json copyJson(const CopyState& c)
    {
        Json j = Json::object();
        j["id"] = c.id;
        j["barcode"] = c.barcode;
        j["book"] = Json{{"id", c.id}, {"title", c.title}, {"slug", c.slug}};
        // The loan is tested first, so a copy that is out reads "on_loan" whatever its hold fields
        // say.
        j["status"] = c.borrower ? "on_loan" : c.setAsideFor ? "on_hold_shelf" : "available";
        j["shelf"] = nullptr;
        if (c.borrower) {
            const Patron* p = patronById(c.borrower);
            j["lend"] = Json{{"id", c.lendId}, {"user", Json{{"id", c.borrower}, {"name", p ? p->name : ""}}},
                {"start_date", c.started.toString(Qt::ISODate).toStdString()},
                {"due_date", c.due.toString(Qt::ISODate).toStdString()}};
        } else {
            j["lend"] = nullptr;
        }
        return j;
    }
    // `setAsideFor` must already be set, as the user is taken from it.
    Json readyHoldJson(const CopyState& c)
    {
        Json h = Json::object();
        h["id"] = c.holdId;
        h["book"] = Json{{"id", c.id}, {"title", c.title}, {"slug", c.slug}};
        if (const Patron* p = patronById(c.setAsideFor))
            h["user"] = Json{{"id", p->id}, {"name", p->name}, {"card", p->card}};
        h["status"] = "ready";
        h["position"] = nullptr;
        h["placed_at"] = today.addDays(-3).toString(Qt::ISODate).toStdString() + " 10:00:00.000";
        h["pickup_until"] = today.addDays(holdPickupDays).toString(Qt::ISODate).toStdString();
        h["copy"] = Json{{"id", c.id}, {"barcode", c.barcode}};
        return h;
    }
    static std::string field(const QByteArray& body, const char* key)
    {
        // With exceptions turned off, unreadable text gives a discarded value, which is not an
        // object. Bad JSON, a missing key and a value that is not a string thus all end as an
        // empty string.
        const Json j = Json::parse(body.toStdString(), nullptr, false);
        return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
    }
    static std::string lastSegment(const QByteArray& path)
    {
        // Cuts first and decodes afterwards, so an encoded slash (%2F) inside a code does not
        // split it.
        return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1)).toStdString();
    }

    ScriptedReply answerLocked(const RecordedRequest& request)
    {
        const QByteArray& path = request.path;
        if (path == "/api/capabilities")
            return ok(Json{{"circulation", 1}});
        if (path == "/api/admin/policy")
            return ok(Json{{"loan_days", 14}, {"max_renewals", maxRenewals}, {"max_loans", maxLoans},
                {"block_when_overdue", true}});
        if (path.startsWith("/api/admin/desk/lookup/"))
            return lookup(lastSegment(path));
        if (path == "/api/admin/desk/checkout")
            return checkout(field(request.body, "patron"), field(request.body, "item"));
        if (path == "/api/admin/desk/checkin")
            return checkin(field(request.body, "item"));
        if (path == "/api/admin/desk/renew")
            return renew(field(request.body, "item"));
        if (path.startsWith("/api/admin/users/search/"))
            return search(QString::fromStdString(lastSegment(path)));
        // Other paths succeed with null data, so a client's unrelated requests do not fail.
        ScriptedReply r = ScriptedReply::json(200, R"({"data":null})");
        return r;
    }

    ScriptedReply lookup(const std::string& code)
    {
        // Copies are tried before patrons, so a code that fits both is answered as a copy.
        if (CopyState* c = findCopy(code))
            return ok(Json{{"kind", "copy"}, {"copy", copyJson(*c)}});
        if (Patron* p = findPatron(code)) {
            Json lends = Json::array();
            for (const CopyState& c : m_copies)
                if (c.borrower == p->id) {
                    Json l = lendJson(c, false);
                    l["late"] = c.due < today;
                    // With today the 10th, a lend due on the 9th is late, the 10th to the 12th are
                    // due soon, and the 13th is neither.
                    l["due_soon"] = c.due >= today && c.due <= today.addDays(2);
                    lends.push_back(l);
                }
            Json holds = Json::array();
            for (const CopyState& c : m_copies)
                if (c.setAsideFor == p->id)
                    holds.push_back(readyHoldJson(c));
            return ok(Json{{"kind", "patron"}, {"patron", userJson(*p)}, {"lends", lends}, {"holds", holds}});
        }
        return notFound();
    }

    ScriptedReply checkout(const std::string& patronKey, const std::string& item)
    {
        // Counted before any check, so refused scans are included. Every refusal below returns
        // before the copy is changed.
        ++m_counts.checkoutRequests;
        Patron* p = findPatron(patronKey);
        if (!p)
            return refuse("patron", "No patron has the card or e-mail " + patronKey + ".");
        CopyState* c = findCopy(item);
        if (!c)
            return refuse("item", "No copy has the barcode " + item + ".");
        if (c->borrower) {
            const Patron* holder = patronById(c->borrower);
            return refuse("item",
                "This copy is already on loan to " + (holder ? holder->name : std::string("someone")) + ", due "
                    + c->due.toString(Qt::ISODate).toStdString() + ": check it in first.");
        }
        // The reader the copy is kept for passes this check and may borrow it.
        if (c->setAsideFor && c->setAsideFor != p->id) {
            const Patron* holder = patronById(c->setAsideFor);
            return refuse("item",
                "This copy is set aside for " + (holder ? holder->name : std::string("another reader"))
                    + "'s hold: lend another copy.");
        }
        int out = 0;
        for (const CopyState& other : m_copies)
            out += other.borrower == p->id;
        // With a limit of 10, a reader with nine books gets the tenth and is refused the eleventh.
        if (out >= maxLoans)
            return refuse("patron",
                p->name + " already has " + std::to_string(out) + " books, the most a reader may borrow at once.");
        c->borrower = p->id;
        // Lending the copy ends the hold it was kept for; otherwise it would still count as set
        // aside after its return.
        c->setAsideFor = 0;
        c->lendId = ++m_lastLend;
        c->renewals = 0;
        c->started = today;
        c->due = today.addDays(14);
        ++m_counts.checkouts[c->barcode];
        return ok(lendJson(*c, false), 201);
    }

    ScriptedReply checkin(const std::string& item)
    {
        ++m_counts.checkinRequests;
        CopyState* c = findCopy(item);
        if (!c)
            return refuse("item", "No copy has the barcode " + item + ".");
        if (!c->borrower)
            return refuse("item", "This copy is not on loan.");
        // Due on the 1st and returned on the 4th gives 3; a return on the due date or earlier
        // gives 0.
        const int late = c->due < today ? int(c->due.daysTo(today)) : 0;
        // Built before `borrower` is cleared, since the reply names the reader who had the copy.
        Json lend = lendJson(*c, true);
        c->borrower = 0;
        ++m_counts.checkins[c->barcode];
        Json hold = nullptr;
        if (c->waitingHolder) {
            // Set before the hold is written out, because readyHoldJson() reads the reader from
            // here. Without a waiting reader "hold" stays null.
            c->setAsideFor = c->waitingHolder;
            c->waitingHolder = 0;
            hold = readyHoldJson(*c);
        }
        return ok(Json{{"lend", lend}, {"late_days", late}, {"hold", hold}});
    }

    ScriptedReply renew(const std::string& item)
    {
        CopyState* c = findCopy(item);
        if (!c || !c->borrower)
            return refuse("item", "This copy is not on loan.");
        // With a limit of 2, a lend renewed 0 or 1 times passes and one renewed twice is refused.
        if (c->renewals >= maxRenewals)
            return refuse("item", "Renewed " + std::to_string(c->renewals) + " times already, the most allowed.");
        ++c->renewals;
        // Counts from the later date, so an early renewal loses no days and a late one is not
        // still overdue. With today the 10th, due on the 5th becomes the 24th and due on the 12th
        // becomes the 26th.
        c->due = std::max(today, c->due).addDays(14);
        return ok(lendJson(*c, false));
    }

    // Matches part of a name or e-mail in any letter case, but not the card. Empty words match
    // everyone, and all results go on one page.
    ScriptedReply search(const QString& words)
    {
        Json found = Json::array();
        for (const Patron& p : m_patrons)
            if (QString::fromStdString(p.name).contains(words, Qt::CaseInsensitive)
                || QString::fromStdString(p.email).contains(words, Qt::CaseInsensitive))
                found.push_back(userJson(p));
        return ok(Json{{"current_page", 1}, {"total_page", 1}, {"total_records", found.size()}, {"data", found}});
    }

    // Mutable so that the const readers counts() and onLoanTo() can lock it.
    mutable std::mutex m_mutex;
    std::vector<Patron> m_patrons;
    std::vector<CopyState> m_copies;
    Counts m_counts;
    // Raised before use, so the first lend is number 1. lend() and checkout() share it, which
    // keeps the numbers unique.
    int m_lastLend = 0;
    int m_lastHold = 0;
};
