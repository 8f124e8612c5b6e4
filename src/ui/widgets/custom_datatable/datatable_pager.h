#pragma once

#include "core/helper/call_guard.h"
#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// What the table asks its fetch operation for. No screen of the program reads it;
// it names the sort the user chose, if any.
struct DatatableRequest {
    QString sortField;  // empty: unsorted
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

// What a fetch operation completes with: rows to append, in order.
struct DatatableResponse {
    QList<DatatableRow> rows;
    bool isLastPage = false;
};

using DatatableFetch = std::function<QCoro::Task<DatatableResponse>(DatatableRequest)>;

// The endless-scrolling memory of a table, without any widget: it calls the fetch
// operation for the next page, one call at a time, never after a reply said it was the
// last page, and hands each page on with `pageArrived`. A failed call leaves the pager
// ready to ask for the same page again. A new sort (`startOver`) forgets the last page
// and asks again at once; a reply of a call started before it is dropped. A session the
// service ended stops the call without a failure: the sign-in screen is the answer.
//
// Whether the rows so far still fit the view (so they cannot be scrolled to their end)
// is the view's to say: after every page with rows the pager asks `roomLeft` and, when
// there is room, asks for the next page by itself.
class DatatablePager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* noWordsFailure = "The rows could not be loaded.";

    explicit DatatablePager(DatatableFetch fetch, QObject* parent = nullptr);

    void setRoomLeft(std::function<bool()> roomLeft) { m_roomLeft = std::move(roomLeft); }

    // Asks for the next page unless a call is running or the last page came.
    void fetchMore();
    // A new order: the last page is forgotten, a running call's reply will be dropped,
    // and the first page of the new order is asked for.
    void startOver(DatatableRequest request);

    bool isFetching() const { return m_fetching; }
    bool hasReachedLastPage() const { return m_isLastPage; }
    // For a screen that shows rows of another request for a while (a search's matches,
    // paged through this pager) and then the pages again: their last-page memories are
    // kept apart by the screen.
    void setReachedLastPage(bool reached) { m_isLastPage = reached; }
    const DatatableRequest& request() const { return m_request; }
    // The failure of the last call while no newer call has started; empty otherwise.
    const QString& failure() const { return m_failure; }

Q_SIGNALS:
    // A call started, or the running one ended (a page, a failure, or the session ended).
    void fetchingChanged(bool fetching);
    // A page came in (after fetchingChanged(false), before the pager decides whether
    // to ask for more).
    void pageArrived(const QList<DatatableRow>& rows);
    void fetchFailed(const QString& message);

private:
    void run();

    DatatableFetch m_fetch;
    std::function<bool()> m_roomLeft;
    DatatableRequest m_request;  // what the next or the failed call asks for
    QString m_failure;
    bool m_fetching = false;
    bool m_isLastPage = false;
    CallGuard m_calls;
};
