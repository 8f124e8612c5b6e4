#pragma once

#include "print_document.h"

#include <QObject>
#include <QPainter>
#include <QPointer>

#include <memory>

class QPagedPaintDevice;

// Paints a document onto a printer or a PDF writer a few pages at a time from the event loop, so
// the window keeps answering (and shows progress) while a long run such as 500 labels is made.
// The device's page size is set from the document and its margins to none: the painter's origin is
// the paper's corner. The run keeps the document and the device alive until it ends.
class PageRun : public QObject {
    Q_OBJECT
public:
    PageRun(std::shared_ptr<const PrintDocument> document, std::shared_ptr<QPagedPaintDevice> device,
        QPointF calibrationMm = {}, QObject* parent = nullptr);
    ~PageRun() override;

    // Starts painting; returns false (and emits nothing) when the device cannot be painted on.
    bool start();
    void cancel();
    // Paints every page before returning: for tests, benchmarks and a print preview.
    bool runToEnd();
    int pageCount() const { return m_pageCount; }

Q_SIGNALS:
    void progress(int pagesDone, int pageCount);
    // ok is false when cancelled or when the device failed; `message` then says what happened.
    void finished(bool ok, const QString& message);

private:
    bool begin();
    void paintSome();
    void end(bool ok, const QString& message);

    std::shared_ptr<const PrintDocument> m_document;
    std::shared_ptr<QPagedPaintDevice> m_device;
    QPointF m_calibration;
    QPainter m_painter;
    int m_pageCount = 0;
    int m_next = 0;
    bool m_running = false;
};

// Sets `device`'s page to the document's (exact size, no margins).
void preparePage(QPagedPaintDevice& device, const PrintDocument& document);
// Paints every page of `document` with `painter`, already begun on its device (a print preview).
void paintAllPages(QPainter& painter, QPagedPaintDevice& device, const PrintDocument& document, QPointF calibrationMm);
