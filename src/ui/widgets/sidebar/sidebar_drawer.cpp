/*
 * Slides a panel holding the sidebar in and out over the parent widget. open() and close() set
 * m_open first and then run one shared animation on the panel's position; when it ends, the drawer
 * hides only if m_open is still false. The scrim has no animation of its own: painting derives its
 * strength from where the panel stands. The event filter refits the drawer when the parent or the
 * sidebar changes size.
 */
#include "ui/widgets/sidebar/sidebar_drawer.h"

#include "ui/theme/theme.h"
#include "ui/widgets/sidebar/sidebar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

SidebarDrawer::SidebarDrawer(Sidebar* sidebar, QWidget* parent)
    : ModalOverlay(parent)
    , m_sidebar(sidebar)
{
    setObjectName(QStringLiteral("sidebarDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Menu"));  // what the button that opens it is called
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Theme::color::of(Theme::adminShell::drawerPanel));
    m_panel->setPalette(palette);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sidebar);

    m_slide = new QPropertyAnimation(m_panel, "pos", this);
    m_slide->setDuration(Theme::adminShell::drawerSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // The animation moves only the panel, so the whole drawer is repainted at each step to keep
    // the scrim in time with it.
    connect(m_slide, &QPropertyAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    // The panel follows the rail's width as it extends or narrows.
    sidebar->installEventFilter(this);
    parent->installEventFilter(this);
    hide();
}

int SidebarDrawer::panelWidth() const
{
    return m_sidebar->width();
}

void SidebarDrawer::fitParent()
{
    setGeometry(parentWidget()->rect());
    // Only the size is set here; the position belongs to the slide.
    m_panel->resize(panelWidth(), height());
}

void SidebarDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    fitParent();
    show();
    raise();
    trapFocus();
    // Stopping a closing slide midway does not emit finished, so the drawer is not hidden under
    // the new slide.
    m_slide->stop();
    m_slide->setStartValue(QPoint(-panelWidth(), 0));
    m_slide->setEndValue(QPoint(0, 0));
    m_slide->start();
}

void SidebarDrawer::close(bool animated)
{
    if (!m_open)
        return;
    m_open = false;
    releaseFocus();
    m_slide->stop();
    if (!animated || !isVisible()) {
        hide();
        return;
    }
    // Starts from where the panel is, so closing during the opening slide does not jump.
    m_slide->setStartValue(m_panel->pos());
    m_slide->setEndValue(QPoint(-panelWidth(), 0));
    m_slide->start();
}

bool SidebarDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == parentWidget() || watched == m_sidebar))
        fitParent();
    return ModalOverlay::eventFilter(watched, event);
}

void SidebarDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

void SidebarDrawer::mousePressEvent(QMouseEvent* event)
{
    // A press that reaches the drawer itself is on the scrim unless it fell on the panel.
    if (m_panel->geometry().contains(event->position().toPoint()))
        return;
    close();
}

void SidebarDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The share of the panel in view: 200 px wide at x = -50 gives 150 / 200 = 0.75, so the scrim
    // gets three quarters of its alpha. qMax keeps a zero width from dividing by zero.
    const qreal shown = qreal(m_panel->x() + panelWidth()) / qMax(1, panelWidth());
    QColor scrim = Theme::color::of(Theme::adminShell::drawerScrim);
    scrim.setAlphaF(scrim.alphaF() * qBound<qreal>(0, shown, 1));
    painter.fillRect(rect(), scrim);
}
