/*
 * Paints a document's pages onto a paged device, either in one go or in short slices between which
 * the event loop runs. start() and runToEnd() share begin() and paintSome(); completion,
 * cancelling and a refused page lead to end(), which closes the painter and emits finished() with
 * the outcome. A false from start() or runToEnd() means that the painter could not begin, and then
 * no signal follows.
 */
#include "page_run.h"

#include <QElapsedTimer>
#include <QPagedPaintDevice>
#include <QTimer>

namespace {

// Pages are painted in slices of about this long, then the event loop runs.
constexpr qint64 sliceMs = 30;

Paper paperOf(const QPaintDevice& device, QPointF calibrationMm)
{
    // Device units per millimetre, taken from the horizontal resolution: 300 dpi gives about 11.8.
    return {device.logicalDpiX() / 25.4, calibrationMm};
}

}  // namespace

void preparePage(QPagedPaintDevice& device, const PrintDocument& document)
{
    device.setPageSize(document.pageSize());
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
}

void paintAllPages(QPainter& painter, QPagedPaintDevice& device, const PrintDocument& document, QPointF calibrationMm)
{
    const Paper paper = paperOf(device, calibrationMm);
    for (int page = 0; page < document.pageCount(); ++page) {
        // Beginning the painter has already opened the first page.
        if (page > 0)
            device.newPage();
        document.paintPage(painter, page, paper);
    }
}

PageRun::PageRun(std::shared_ptr<const PrintDocument> document, std::shared_ptr<QPagedPaintDevice> device,
    QPointF calibrationMm, QObject* parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_device(std::move(device))
    , m_calibration(calibrationMm)
    , m_pageCount(m_document->pageCount())
{
}

PageRun::~PageRun()
{
    // A run dropped midway closes its painter here, without emitting finished().
    if (m_painter.isActive())
        m_painter.end();
}

bool PageRun::begin()
{
    preparePage(*m_device, *m_document);
    if (!m_painter.begin(m_device.get()))
        return false;
    m_running = true;
    m_next = 0;
    return true;
}

bool PageRun::start()
{
    if (!begin())
        return false;
    QTimer::singleShot(0, this, &PageRun::paintSome);
    return true;
}

bool PageRun::runToEnd()
{
    if (!begin())
        return false;
    // end() clears m_running and so stops this loop; the shots that paintSome() queued meanwhile
    // find it cleared and return.
    while (m_running)
        paintSome();
    return true;
}

void PageRun::cancel()
{
    if (m_running)
        end(false, QStringLiteral("Printing was cancelled."));
}

void PageRun::paintSome()
{
    if (!m_running)
        return;
    QElapsedTimer slice;
    slice.start();
    const Paper paper = paperOf(*m_device, m_calibration);
    // The clock is read between pages, so one slow page can outlast the slice.
    while (m_next < m_pageCount && slice.elapsed() < sliceMs) {
        if (m_next > 0 && !m_device->newPage()) {
            end(false, QStringLiteral("The printer did not take page %1.").arg(m_next + 1));
            return;
        }
        m_document->paintPage(m_painter, m_next, paper);
        ++m_next;
    }
    Q_EMIT progress(m_next, m_pageCount);
    if (m_next < m_pageCount) {
        QTimer::singleShot(0, this, &PageRun::paintSome);
        return;
    }
    end(true, {});
}

void PageRun::end(bool ok, const QString& message)
{
    // Cleared before the signal, so that a cancel() from a slot does nothing.
    m_running = false;
    // Ending the painter writes the PDF or hands the job to the print system.
    const bool written = m_painter.end();
    if (ok && !written) {
        Q_EMIT finished(false, QStringLiteral("The pages could not be written."));
        return;
    }
    Q_EMIT finished(ok, message);
}
