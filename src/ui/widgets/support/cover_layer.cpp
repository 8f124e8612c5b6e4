/*
 * Blocks input to one widget's subtree while a layer lies over it. A filter on the parent,
 * installed at construction, keeps the layer at the parent's size; showing adds a filter on the
 * application, which sees events before their targets do, and hiding removes it.
 */
#include "ui/widgets/support/cover_layer.h"

#include "ui/widgets/support/input_events.h"
#include "ui/widgets/support/stay_on_top.h"

#include <QApplication>
#include <QEvent>

CoverLayer::CoverLayer(QWidget* parent)
    : QWidget(parent)
{
    new StayOnTop(this);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    QWidget::setVisible(false);
}

CoverLayer::~CoverLayer()
{
    qApp->removeEventFilter(this);
}

void CoverLayer::setVisible(bool visible)
{
    // isHidden() tells what was last asked of the layer itself, so a request counts even while the
    // parent is not on screen.
    if (visible == !isHidden())
        return;
    QWidget::setVisible(visible);
    if (visible) {
        raise();
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool CoverLayer::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* covered = parentWidget();
    if (watched == covered && event->type() == QEvent::Resize) {
        setGeometry(covered->rect());
        return false;
    }
    if (isHidden() || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // The parent counts as covered, but the layer and its own children do not, so a button placed
    // on the layer still works.
    const bool underCover
        = covered && (target == covered || covered->isAncestorOf(target)) && target != this && !isAncestorOf(target);
    if (!underCover)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // an accepted override keeps shortcuts from firing
        return true;
    }
    return InputEvents::isInput(event->type());
}
