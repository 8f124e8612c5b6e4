/*
 * Puts one event filter on the layer's parent and on its other child widgets, so that a newly
 * added sibling or a change of z-order ends in raiseLayer().
 */
#include "ui/widgets/support/stay_on_top.h"

#include <QChildEvent>
#include <QWidget>

StayOnTop::StayOnTop(QWidget* layer)
    : QObject(layer)
    , m_layer(layer)
{
    QWidget* parent = layer->parentWidget();
    Q_ASSERT(parent);
    parent->installEventFilter(this);
    // Siblings made before this object send no ChildAdded to it, so they are hooked here.
    for (QObject* child : parent->children())
        watchSibling(child);
    raiseLayer();
}

void StayOnTop::watchSibling(QObject* child)
{
    if (child != m_layer && child->isWidgetType())
        child->installEventFilter(this);
}

void StayOnTop::raiseLayer()
{
    // Raising sends the layer's own z-order event; a guard keeps it from looping.
    if (!m_layer || m_raising)
        return;
    m_raising = true;
    m_layer->raise();
    m_raising = false;
}

bool StayOnTop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_layer && watched == m_layer->parentWidget()) {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // The child may still be under construction, so only its QObject side is used.
            if (child != m_layer && child->isWidgetType()) {
                watchSibling(child);
                raiseLayer();
            }
        }
    } else if (event->type() == QEvent::ZOrderChange) {
        raiseLayer();
    }
    return false;
}
