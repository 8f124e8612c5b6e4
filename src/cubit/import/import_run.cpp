/*
 * Sends parsed rows to the library in batches, one request at a time, from a coroutine that
 * reports back through signals. start() resets the run's state and launches run(), which has the
 * batches made and size-limited on a worker, then awaits each reply before sending the next.
 * cancel() only sets a flag, which is read between batches. Done, cancelled and failed endings go
 * through finish(), which emits ended(); if the object is destroyed first, the coroutine stops
 * without a signal.
 */
#include "cubit/import/import_run.h"

#include "core/repositories/admin_import_service.h"
#include "core/service/failures.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

ImportRun::ImportRun(ServiceSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

bool ImportRun::start(ImportRows::Kind kind, QList<CsvReader::Record> records, QList<int> mapping, bool dryRun)
{
    if (m_running)
        return false;
    m_running = true;
    m_dryRun = dryRun;
    m_cancelling = false;
    m_sessionEnded = false;
    m_failure.clear();
    m_outcomes.clear();
    m_rowsDone = 0;
    // The first record is the header, so 301 records make 300 rows; an empty list gives 0, not -1.
    m_rowsTotal = std::max(0, int(records.size()) - 1);
    // run() starts at once and is not awaited, so the state above must be reset first.
    run(kind, std::move(records), std::move(mapping));
    return true;
}

void ImportRun::cancel()
{
    if (m_running)
        m_cancelling = true;
}

ImportRun::Counts ImportRun::counts() const
{
    Counts counts;
    for (const ImportRowOutcome& row : m_outcomes) {
        switch (row.outcome) {
        case ImportRowOutcome::Outcome::Created:
            ++counts.created;
            break;
        case ImportRowOutcome::Outcome::Reused:
            ++counts.reused;
            break;
        case ImportRowOutcome::Outcome::Refused:
            ++counts.refused;
            break;
        }
    }
    return counts;
}

QList<QJsonArray> ImportRun::fitted(const QList<QJsonArray>& batches, qsizetype maxBytes)
{
    QList<QJsonArray> out;
    QList<QJsonArray> waiting(batches.rbegin(), batches.rend());  // a stack, first batch on top
    while (!waiting.isEmpty()) {
        QJsonArray batch = waiting.takeLast();
        if (batch.size() <= 1 || QJsonDocument(batch).toJson(QJsonDocument::Compact).size() <= maxBytes) {
            if (!batch.isEmpty())
                out.append(batch);
            continue;
        }
        // Both halves get at least one row here, so the splitting ends: 5 rows become 2 and 3. The
        // second half is pushed first, so the first is taken next and row order holds.
        const qsizetype half = batch.size() / 2;
        QJsonArray first, second;
        for (qsizetype i = 0; i < batch.size(); ++i)
            (i < half ? first : second).append(batch.at(i));
        waiting.append(second);
        waiting.append(first);
    }
    return out;
}

QCoro::Task<void> ImportRun::run(ImportRows::Kind kind, QList<CsvReader::Record> records, QList<int> mapping)
{
    QPointer<ImportRun> self(this);
    // What the requests need lives in this frame: the object may go while they run.
    const ServiceSettings settings = m_settings;
    const bool dryRun = m_dryRun;
    auto making = QtConcurrent::run([kind, records = std::move(records), mapping = std::move(mapping)] {
        return fitted(ImportRows::batches(kind, records, mapping));
    });
    const QList<QJsonArray> batches = co_await std::move(making);
    for (const QJsonArray& batch : batches) {
        // The object may have been deleted while the worker ran or by a slot on progressed(), so
        // self is checked before any member is read.
        if (!self)
            co_return;
        if (m_cancelling) {
            finish(Ending::Cancelled);
            co_return;
        }
        ImportBatchReport report;
        try {
            auto sending = AdminImportService(settings).send(kind, batch, dryRun);
            report = co_await std::move(sending);
        } catch (const SessionEndedError& ended) {
            if (self) {
                m_sessionEnded = true;
                finish(Ending::Failed, messageOf(ended));
            }
            co_return;
        } catch (const std::exception& failure) {
            if (self) {
                const QString message = messageOf(failure);
                finish(Ending::Failed, message.isEmpty() ? tr("The library did not take the rows.") : message);
            }
            co_return;
        }
        if (!self)
            co_return;
        if (report.rows.size() != std::size_t(batch.size())) {
            // Rows the library did not speak of would be neither done nor refused.
            finish(Ending::Failed,
                tr("The library answered for %1 of the %2 rows sent; the import stopped there.")
                    .arg(report.rows.size())
                    .arg(batch.size()));
            co_return;
        }
        for (ImportRowOutcome& row : report.rows)
            m_outcomes.push_back(std::move(row));
        m_rowsDone += int(batch.size());
        Q_EMIT progressed(m_rowsDone, m_rowsTotal);
    }
    // A cancel that arrives during the last batch stops nothing: with 300 of 300 rows done the run
    // ends as Done.
    if (self)
        finish(m_cancelling && m_rowsDone < m_rowsTotal ? Ending::Cancelled : Ending::Done);
}

void ImportRun::finish(Ending ending, const QString& failure)
{
    // Cleared before ended() is emitted, so a slot on it can call start() again.
    m_running = false;
    m_cancelling = false;
    m_ending = ending;
    m_failure = failure;
    Q_EMIT ended();
}
