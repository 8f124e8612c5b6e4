#pragma once

#include "ui/list_output/list_source.h"

#include <QObject>

// Asks the service for every row a list matches, page after page, one request at a
// time, and hands on the rows the list keeps (its filters, `keep`; a record that a
// later page repeats, because the list moved while it was paged, only once).
// Runs beside the screen: `progressed` after every page, and a cancel (or the object
// going) hands nothing more back. A session the service ended fails with no words:
// the sign-in screen is the answer.
class AllRowsFetch : public QObject {
    Q_OBJECT
public:
    // A page that says there are more, forever, is not believed past this many.
    static constexpr int mostPages = 100000;

    AllRowsFetch(ListSource source, ServiceSettings settings, QObject* parent = nullptr);

    void start();
    void cancel();
    bool isRunning() const { return m_running; }
    const ListSource& source() const { return m_source; }

Q_SIGNALS:
    // Rows received so far of the service's `total` (0 while unknown).
    void progressed(int received, int total);
    void finished(const QList<DatatableRow>& rows);
    // The message of the failed request; empty when the session ended.
    void failed(const QString& message);

private:
    QCoro::Task<void> run();

    ListSource m_source;
    ServiceSettings m_settings;
    bool m_running = false;
    quint64 m_generation = 0;  // a cancel or a new start leaves older runs unheard
};
