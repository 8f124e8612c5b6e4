#include "ui/widgets/custom_datatable/datatable_pager.h"

#include "core/service/failures.h"

#include <optional>
#include <utility>

namespace {

// One call of the fetch operation. The operation is a copy held in this frame, so a
// lambda coroutine's captures live for the whole call, even if the pager goes first.
// Nothing means the service ended the session.
QCoro::Task<std::optional<DatatableResponse>> callOnce(DatatableFetch fetch, DatatableRequest request)
{
    if (!fetch)
        co_return DatatableResponse{{}, true};
    try {
        auto fetching = fetch(std::move(request));
        co_return co_await std::move(fetching);
    } catch (const SessionEndedError&) {
        co_return std::nullopt;
    }
}

}  // namespace

DatatablePager::DatatablePager(DatatableFetch fetch, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

void DatatablePager::fetchMore()
{
    if (m_fetching || m_isLastPage)
        return;
    run();
}

void DatatablePager::startOver(DatatableRequest request)
{
    m_request = std::move(request);
    m_isLastPage = false;
    run();  // a call still running is now older: the guard drops its reply
}

void DatatablePager::run()
{
    m_failure.clear();
    const bool wasFetching = std::exchange(m_fetching, true);
    if (!wasFetching)
        Q_EMIT fetchingChanged(true);
    auto calling = callOnce(m_fetch, m_request);
    m_calls.run(
        this, std::move(calling),
        [this](std::optional<DatatableResponse> response) {
            m_fetching = false;
            Q_EMIT fetchingChanged(false);
            if (!response)
                return;  // the sign-in screen is the answer: no failure, no further request
            if (response->isLastPage)
                m_isLastPage = true;
            Q_EMIT pageArrived(response->rows);
            // Rows that do not fill the view cannot be scrolled to their end: they are there already.
            if (!response->rows.isEmpty() && m_roomLeft && m_roomLeft())
                fetchMore();
        },
        [this](const QString& message) {
            m_fetching = false;
            m_failure = message.isEmpty() ? QString::fromLatin1(noWordsFailure) : message;
            Q_EMIT fetchingChanged(false);
            Q_EMIT fetchFailed(m_failure);
        });
}
