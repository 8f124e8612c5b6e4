/*
 * Covers the window with a dimming layer and a spinner during a wait, and holds back input to
 * widgets outside the panel that are not marked usable. setVisible starts and ends a wait: it
 * takes the mark that tells this wait's requests from older ones, starts the timer that offers
 * Cancel, installs the application-wide event filter and dims the other windows. The panel shows
 * either the waiting note with Cancel or the closing question; a non-empty m_closeAnywayAction
 * means the question is open.
 */
#include "ui/widgets/support/busy_overlay.h"

#include "ui/context/desk_screen.h"
#include "ui/theme/theme.h"

#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/input_events.h"
#include "ui/widgets/support/stay_on_top.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The overlay colour at its opacity (black at 0.4).
const QColor scrim = [] {
    QColor c = Theme::color::of(Theme::color::busyOverlay);
    c.setAlphaF(Theme::color::busyOverlayOpacity);
    return c;
}();
constexpr int spinnerSize = 40;
constexpr int panelWidth = 420;
constexpr const char* usableProperty = "usableWhileBusy";

const QString waitingText = QStringLiteral("The library has not answered yet.");
const QString closingText = QStringLiteral(
    "The library has not answered yet, and what was sent may still be saved. Close the window anyway?");

// A plain dimming layer laid over another window of the program.
class DimLayer : public QWidget {
public:
    // A child added to a window already on screen stays hidden until shown, hence the show here.
    // The layer only dims; input is held back by the overlay's event filter.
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

QPushButton* panelButton(const QString& text, Theme::style::Role role, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    Theme::style::setRole(*button, role);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(Theme::size::dialogButton);
    return button;
}

// Swallowed along with the input, so that covered widgets do not react to the pointer passing over
// them.
bool isHover(QEvent::Type type)
{
    return type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter || type == QEvent::HoverLeave
        || type == QEvent::HoverMove;
}
}  // namespace

BusyOverlay::BusyOverlay(QWidget* window)
    : QWidget(window)
    , m_panel(new QFrame(this))
    , m_note(new QLabel(waitingText, m_panel))
    , m_cancel(panelButton(tr("Cancel"), Theme::style::Role::neutral, m_panel))
    , m_keepWaiting(panelButton(tr("Keep waiting"), Theme::style::Role::neutral, m_panel))
    , m_closeAnyway(panelButton(tr("Close anyway"), Theme::style::Role::danger, m_panel))
{
    setObjectName(QStringLiteral("busyOverlay"));
    // The spinner turns only while the overlay is shown.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(
        new CircularProgress(spinnerSize, 4, palette().color(QPalette::Highlight), this), 0, Qt::AlignCenter);
    layout->addSpacing(Theme::space::medium);
    layout->addWidget(m_panel, 0, Qt::AlignHCenter);
    layout->addStretch();

    // The look of the in-window questions.
    m_panel->setObjectName(QStringLiteral("questionPanel"));
    m_panel->setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(Theme::space::dialogPadding, Theme::space::dialogPadding, Theme::space::dialogPadding,
        Theme::space::dialogPadding);
    column->setSpacing(Theme::space::medium);
    m_note->setObjectName(QStringLiteral("questionDescription"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    // Its wrapped height is known only for a width: give it the panel's.
    m_note->setFixedWidth(panelWidth - 2 * Theme::space::dialogPadding);
    column->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_keepWaiting, 1);
    buttons->addWidget(m_closeAnyway, 1);
    column->addLayout(buttons);
    m_panel->hide();

    m_offerTimer.setSingleShot(true);
    m_offerTimer.setInterval(cancelOffer);
    connect(&m_offerTimer, &QTimer::timeout, this, &BusyOverlay::offerCancel);
    connect(m_cancel, &QPushButton::clicked, this, &BusyOverlay::stopWaiting);
    connect(m_keepWaiting, &QPushButton::clicked, this, &BusyOverlay::showWaiting);
    // The member is emptied before the action runs: a second click finds nothing to run, and an
    // action that hides the overlay does not destroy the function being run.
    connect(m_closeAnyway, &QPushButton::clicked, this, [this] {
        if (auto action = std::exchange(m_closeAnywayAction, {}))
            action();
    });

    // This filter lasts as long as the overlay and follows the window's size; the one on the
    // application, which blocks input, is there only during a wait.
    window->installEventFilter(this);
    // Above the screens and cards, also those added while it is shown.
    new StayOnTop(this);
    // Goes through the base class, as the override returns at once for a widget not shown yet.
    // Without an explicit hide the overlay would appear together with its window.
    QWidget::setVisible(false);
}

BusyOverlay::~BusyOverlay()
{
    qApp->removeEventFilter(this);
}

void BusyOverlay::watchRequests(std::shared_ptr<RequestsInFlight> requests)
{
    m_requests = std::move(requests);
}

void BusyOverlay::keepUsable(QWidget* widget)
{
    // Read in two places: leaveOutUsable opens the mask for the pointer, reachable lets the events
    // through. Mark a widget before the wait begins, since the mask is computed on showing and on
    // resizing.
    widget->setProperty(usableProperty, true);
}

void BusyOverlay::setVisible(bool visible)
{
    // Both states are compared because isVisible() is also false when just the window is hidden.
    // In that case isHidden() is false too, and hide() must still go on to stop the timer and
    // remove the filter.
    if (visible == isVisible() && visible == !isHidden())
        return;
    if (visible) {
        // What is sent from now on is what this wait is for.
        m_since = m_requests ? m_requests->mark() : 0;
        m_cancelOffered = false;
        m_closeAnywayAction = {};
        m_panel->hide();
        m_offerTimer.start();
        setGeometry(parentWidget()->rect());
        QWidget::setVisible(true);
        raise();
        leaveOutUsable();
        qApp->installEventFilter(this);
        dimOtherWindows();
    } else {
        m_offerTimer.stop();
        m_closeAnywayAction = {};
        qApp->removeEventFilter(this);
        clearDimLayers();
        QWidget::setVisible(false);
    }
}

bool BusyOverlay::coversAWrite() const
{
    // m_since belongs to the current wait, so the answer is false while the overlay is hidden, and
    // also without a request list.
    return isVisible() && m_requests && m_requests->writeWaitingSince(m_since);
}

void BusyOverlay::askBeforeClosing(std::function<void()> closeAnyway)
{
    m_closeAnywayAction = std::move(closeAnyway);
    setNote(closingText);
    m_cancel->hide();
    m_keepWaiting->show();
    m_closeAnyway->show();
    m_panel->show();
    layout()->activate();
}

void BusyOverlay::setNote(const QString& text)
{
    m_note->setText(text);
    // Measured in the font the style sheet gives it, which the label takes when polished.
    m_note->ensurePolished();
    // The height is fixed, so it is measured anew for each text: the closing question is longer
    // than the waiting note.
    m_note->setFixedHeight(m_note->heightForWidth(m_note->width()));
}

void BusyOverlay::offerCancel()
{
    // With the closing question open just the flag is set; Cancel then appears once the waiting
    // note is back.
    m_cancelOffered = true;
    if (!m_closeAnywayAction)
        showWaiting();
}

void BusyOverlay::showWaiting()
{
    m_closeAnywayAction = {};
    setNote(waitingText);
    m_keepWaiting->hide();
    m_closeAnyway->hide();
    m_cancel->show();
    // If the question is left before the offer is due, the panel closes again until the timer
    // fires.
    m_panel->setVisible(m_cancelOffered);
    layout()->activate();
}

void BusyOverlay::stopWaiting()
{
    // The requests fail as stopped and their screens take the overlay down with their
    // message; with none of them left to stop, nothing is being waited for here.
    const int stopped = m_requests ? m_requests->cancelSince(m_since) : 0;
    if (stopped == 0)
        hide();
}

void BusyOverlay::leaveOutUsable()
{
    // The mask cuts usable widgets out of both the dimming and the pointer's reach. With an
    // 800×600 window and a usable 40×30 button at (760, 0), that corner is left out and the rest
    // stays covered. Parent coordinates serve as the overlay's own because it fills the parent
    // from (0, 0).
    QRegion covered(rect());
    for (QWidget* widget : parentWidget()->findChildren<QWidget*>()) {
        if (widget->property(usableProperty).toBool() && widget->isVisible())
            covered -= QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size());
    }
    if (covered == QRegion(rect()))
        clearMask();
    else
        setMask(covered);
}

void BusyOverlay::dimOtherWindows()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != window() && top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            m_dimLayers.append(new DimLayer(top));
    }
}

void BusyOverlay::clearDimLayers()
{
    // A window closed during the wait has deleted its layer with it; the pointer is then null and
    // the delete does nothing.
    for (const QPointer<QWidget>& layer : m_dimLayers)
        delete layer.data();
    m_dimLayers.clear();
}

bool BusyOverlay::reachable(QObject* target) const
{
    // Children of the panel or of a usable widget count as well. The overlay itself does not, so
    // clicks on the dimmed area are swallowed.
    for (auto* widget = qobject_cast<QWidget*>(target); widget; widget = widget->parentWidget()) {
        if (widget == m_panel || widget->property(usableProperty).toBool())
            return true;
    }
    return false;
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The window buttons move once the window's layouts have followed.
        if (isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    leaveOutUsable();
            });
        return false;
    }
    // Native window objects are not widgets and pass here; their input is caught when it is
    // delivered to a widget.
    if (!isVisible() || !watched->isWidgetType() || reachable(watched))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The quit key stays a shortcut; closing then asks first if need be.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (DeskKeys::quit().contains(QKeySequence(key->keyCombination())))
            return false;
        event->accept();  // an accepted override keeps shortcuts from firing
        return true;
    }
    // Escape takes the mild way out of what is open: the question goes back to waiting, an offered
    // Cancel is carried out, and before the offer nothing happens. It is swallowed in all three
    // cases, so it cannot close a covered dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_closeAnywayAction)
            showWaiting();
        else if (m_cancelOffered)
            stopWaiting();
        return true;
    }
    // Other events, such as painting, go through, so the covered screens keep drawing.
    return InputEvents::isInput(event->type()) || isHover(event->type());
}

void BusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), scrim);
}
