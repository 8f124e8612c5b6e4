#pragma once

#include "core/csv/import_rows.h"
#include "core/service/service_settings.h"
#include "models/import_report.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <vector>

// One run of an import, a dry run or the real one: the batches go to the library one
// after another, each waiting for the one before, and every row's outcome is kept in
// the order the library answered. A cancel lets the batch on its way finish (the
// library has written it, or will) and sends no more, so what was done is known to
// the row. A failure (the library unreachable, a time-out, the session ended, a
// refusal of the whole batch) ends the run with its message and the rows done until
// then; nothing after it is sent.
class ImportRun : public QObject {
    Q_OBJECT
public:
    enum class Ending { Done, Cancelled, Failed };
    struct Counts {
        int created = 0;
        int reused = 0;
        int refused = 0;
    };
    // Under the library's 6 MiB a request, with room for the envelope.
    static constexpr qsizetype batchBytes = 5 * 1024 * 1024;

    explicit ImportRun(ServiceSettings settings, QObject* parent = nullptr);

    // Starts sending the records after the header (`records` as the reader gave them),
    // each column as `mapping` says; false (and nothing sent) while a run is still going.
    // The batches are made on a worker: 10 000 rows take tens of milliseconds.
    bool start(ImportRows::Kind kind, QList<CsvReader::Record> records, QList<int> mapping, bool dryRun);
    // No further batch is sent once the one on its way is answered.
    void cancel();

    bool isRunning() const { return m_running; }
    bool isDryRun() const { return m_dryRun; }
    bool isCancelling() const { return m_running && m_cancelling; }
    // Rows of the batches the library answered, of all the run's rows.
    int rowsDone() const { return m_rowsDone; }
    int rowsTotal() const { return m_rowsTotal; }
    const std::vector<ImportRowOutcome>& outcomes() const { return m_outcomes; }
    Counts counts() const;
    // How the last run ended, once it has.
    Ending ending() const { return m_ending; }
    QString failure() const { return m_failure; }
    bool sessionEnded() const { return m_sessionEnded; }

    // Batches halved until each one's body stays under `maxBytes` (a row that alone is
    // larger goes alone, and the library says what it thinks of it).
    static QList<QJsonArray> fitted(const QList<QJsonArray>& batches, qsizetype maxBytes = batchBytes);

Q_SIGNALS:
    void progressed(int rowsDone, int rowsTotal);
    void ended();

private:
    QCoro::Task<void> run(ImportRows::Kind kind, QList<CsvReader::Record> records, QList<int> mapping);
    void finish(Ending ending, const QString& failure = {});

    ServiceSettings m_settings;
    bool m_running = false;
    bool m_dryRun = false;
    bool m_cancelling = false;
    bool m_sessionEnded = false;
    int m_rowsDone = 0;
    int m_rowsTotal = 0;
    std::vector<ImportRowOutcome> m_outcomes;
    Ending m_ending = Ending::Done;
    QString m_failure;
};
