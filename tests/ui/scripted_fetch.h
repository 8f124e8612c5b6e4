#pragma once

#include "core/service/failures.h"
#include "ui/widgets/custom_datatable/datatable_pager.h"

#include <QCoroSignal>
#include <QObject>
#include <memory>
#include <stdexcept>
#include <vector>

// A data table's fetch operation that the test answers by hand: every call waits until
// the test settles it with rows or a failure (or answers at once in auto mode).
class ScriptedFetch : public QObject {
    Q_OBJECT
public:
    struct Call {
        DatatableRequest request;
        std::optional<DatatableResponse> response;
        QString failure;
        bool sessionEnded = false;
        bool foreign = false;  // fails with something that is no std::exception
        bool settled = false;
    };

    // Pages the auto mode answers with, in order: size of the page and whether it is last.
    struct Page {
        int size = 20;
        bool last = false;
    };

    DatatableFetch operation()
    {
        return [this](DatatableRequest request) -> QCoro::Task<DatatableResponse> {
            auto call = std::make_shared<Call>();
            call->request = request;
            m_calls.push_back(call);
            if (!m_autoPages.empty()) {
                const Page page = m_autoPages.front();
                m_autoPages.erase(m_autoPages.begin());
                call->response = DatatableResponse{rows(page.size), page.last};
                call->settled = true;
            }
            while (!call->settled)
                co_await qCoro(this, &ScriptedFetch::settledOne);
            if (call->sessionEnded)
                throw SessionEndedError();
            if (call->foreign)
                throw 42;
            if (!call->response)
                throw std::runtime_error(call->failure.toStdString());
            co_return *call->response;
        };
    }

    // Answers the next calls at once with these pages; later calls wait.
    void answerWith(std::vector<Page> pages) { m_autoPages = std::move(pages); }

    int callCount() const { return static_cast<int>(m_calls.size()); }
    const Call& call(int i) const { return *m_calls.at(static_cast<std::size_t>(i)); }

    void succeed(int i, int rowCount, bool last)
    {
        Call& c = *m_calls.at(static_cast<std::size_t>(i));
        c.response = DatatableResponse{rows(rowCount), last};
        c.settled = true;
        Q_EMIT settledOne();
    }

    void fail(int i, const QString& message)
    {
        Call& c = *m_calls.at(static_cast<std::size_t>(i));
        c.failure = message;
        c.settled = true;
        Q_EMIT settledOne();
    }

    // Fails the call with a thrown value that is no exception class, so has no words.
    void failForeign(int i)
    {
        Call& c = *m_calls.at(static_cast<std::size_t>(i));
        c.foreign = true;
        c.settled = true;
        Q_EMIT settledOne();
    }

    // Ends the call as a session the service ended does.
    void endSession(int i)
    {
        Call& c = *m_calls.at(static_cast<std::size_t>(i));
        c.sessionEnded = true;
        c.settled = true;
        Q_EMIT settledOne();
    }

    // Fails every call still waiting (once the events are processed).
    void failWaiting()
    {
        for (const auto& c : m_calls)
            if (!c->settled) {
                c->failure = QStringLiteral("The test ended.");
                c->settled = true;
            }
        Q_EMIT settledOne();
    }

    // Rows numbered on from the rows made so far: id n, title "Book n", hidden slug "book-n".
    QList<DatatableRow> rows(int count)
    {
        QList<DatatableRow> made;
        for (int i = 0; i < count; ++i) {
            const int n = ++m_made;
            made.append(
                DatatableRow{{QStringLiteral("id"), n}, {QStringLiteral("title"), QStringLiteral("Book %1").arg(n)},
                    {QStringLiteral("slug"), QStringLiteral("book-%1").arg(n)}});
        }
        return made;
    }

Q_SIGNALS:
    void settledOne();

private:
    std::vector<std::shared_ptr<Call>> m_calls;
    std::vector<Page> m_autoPages;
    int m_made = 0;
};
