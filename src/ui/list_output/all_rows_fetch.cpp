/*
 * Runs the paging as one coroutine that collects rows in its own frame and reports through
 * signals. Each run takes a new generation number and compares it after every wait, so a cancelled
 * or replaced run ends silently.
 */
#include "ui/list_output/all_rows_fetch.h"

#include "core/service/failures.h"

#include <QPointer>
#include <QSet>

AllRowsFetch::AllRowsFetch(ListSource source, ServiceSettings settings, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_settings(std::move(settings))
{
}

void AllRowsFetch::start()
{
    // Set before run(), which may already finish and clear it before returning here.
    m_running = true;
    run();
}

void AllRowsFetch::cancel()
{
    // The request under way is not aborted; its answer is dropped when the run wakes and finds a
    // newer generation.
    ++m_generation;
    m_running = false;
}

QCoro::Task<void> AllRowsFetch::run()
{
    QPointer<AllRowsFetch> self(this);
    const quint64 generation = ++m_generation;
    const auto current = [&] { return self && self->m_generation == generation; };
    // What the requests need lives in this frame: the object may go while they run.
    const ListSource source = m_source;
    const ServiceSettings settings = m_settings;

    QList<DatatableRow> kept;
    QSet<QString> seenKeys;
    int received = 0;
    for (int number = 1; number <= mostPages; ++number) {
        RowsPage page;
        try {
            auto asking = source.page(settings, number);
            page = co_await std::move(asking);
        } catch (const SessionEndedError&) {
            if (current()) {
                m_running = false;
                Q_EMIT failed(QString());
            }
            co_return;
        } catch (const std::exception& failure) {
            if (current()) {
                m_running = false;
                // The fallback text keeps an empty message reserved for an ended session.
                const QString message = messageOf(failure);
                Q_EMIT failed(message.isEmpty() ? QStringLiteral("The rows could not be loaded.") : message);
            }
            co_return;
        }
        if (!current())
            co_return;
        received += int(page.rows.size());
        for (DatatableRow& row : page.rows) {
            // Rows without a valid key cannot be compared, so they are not checked for repeats.
            if (row.key().isValid()) {
                const QString key = row.key().toString();
                if (seenKeys.contains(key))
                    continue;
                seenKeys.insert(key);
            }
            if (source.accepts(row))
                kept.append(std::move(row));
        }
        // Repeated and filtered rows count as received too.
        Q_EMIT progressed(received, std::max(page.totalRecords, received));
        // A slot may have cancelled the run or deleted the object.
        if (!current())
            co_return;
        if (page.rows.isEmpty() || number >= page.totalPages)
            break;
    }
    m_running = false;
    Q_EMIT finished(kept);
}
