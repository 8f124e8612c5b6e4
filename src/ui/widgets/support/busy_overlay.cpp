/*
 * Covers a window with a translucent layer and a spinner, and blocks input through event filters.
 * The filter on the parent window lasts as long as the overlay and follows its resizes; the one on
 * the application is there only while the overlay is shown and swallows input. Showing also lays a
 * DimLayer over other visible top-level windows, and hiding removes those layers and the
 * application filter again.
 */
#include "ui/widgets/support/busy_overlay.h"

#include "ui/theme/theme.h"

#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/input_events.h"
#include "ui/widgets/support/stay_on_top.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The overlay colour at its opacity (black at 0.4).
const QColor scrim = [] {
    QColor c = Theme::color::of(Theme::color::busyOverlay);
    c.setAlphaF(Theme::color::busyOverlayOpacity);
    return c;
}();
constexpr int spinnerSize = 40;

// A plain dimming layer laid over another window of the program.
class DimLayer : public QWidget {
public:
    explicit DimLayer(QWidget* window)
        : QWidget(window)
    {
        setGeometry(window->rect());
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), scrim); }
};
}  // namespace

BusyOverlay::BusyOverlay(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("busyOverlay"));
    // The spinner turns only while the overlay is shown.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new CircularProgress(spinnerSize, 4, palette().color(QPalette::Highlight), this), 0, Qt::AlignCenter);
    window->installEventFilter(this);
    // Above the screens and cards, also those added while it is shown.
    new StayOnTop(this);
    // An explicit hide keeps the overlay from appearing together with its window. The base call is
    // enough, since no filter or dim layer exists yet.
    QWidget::setVisible(false);
}

BusyOverlay::~BusyOverlay()
{
    qApp->removeEventFilter(this);
}

void BusyOverlay::setVisible(bool visible)
{
    // While the parent window is hidden, isVisible() is false although the overlay itself was not
    // hidden. Testing isHidden() as well lets a hide() in that state still remove the filter and
    // the dim layers.
    if (visible == isVisible() && visible == !isHidden())
        return;
    if (visible) {
        setGeometry(parentWidget()->rect());
        QWidget::setVisible(true);
        raise();
        qApp->installEventFilter(this);
        dimOtherWindows();
    } else {
        qApp->removeEventFilter(this);
        clearDimLayers();
        QWidget::setVisible(false);
    }
}

void BusyOverlay::dimOtherWindows()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The overlay already covers its own window, and popups and tooltips are left undimmed.
        if (top != window() && top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            m_dimLayers.append(new DimLayer(top));
    }
}

void BusyOverlay::clearDimLayers()
{
    // A layer is a child of the window it dims and dies with it. The QPointer is then null, and
    // deleting null does nothing.
    for (const QPointer<QWidget>& layer : m_dimLayers)
        delete layer.data();
    m_dimLayers.clear();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        return false;
    }
    // Native input reaches a QWindow before the widget inside it, so both kinds of object are
    // filtered.
    if (isVisible() && (watched->isWidgetType() || watched->isWindowType())) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // an accepted override keeps shortcuts from firing
            return true;
        }
        if (InputEvents::isInput(event->type()))
            return true;
    }
    return false;
}

void BusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), scrim);
}
