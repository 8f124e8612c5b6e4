#include "ui/widgets/support/tab_order.h"

#include <QWidget>

void placeAfterInTabOrder(QWidget* widget, QWidget* container)
{
    if (!widget || !container)
        return;
    // The focus chain is a ring: one turn from the widget meets every control inside.
    QWidget* last = nullptr;
    for (QWidget* w = widget->nextInFocusChain(); w && w != widget; w = w->nextInFocusChain())
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (last)
        QWidget::setTabOrder(last, widget);
}
