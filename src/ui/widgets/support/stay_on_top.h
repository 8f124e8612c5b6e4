#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a layer (the busy overlay, a busy cover) above every other child of its
// parent, whatever is added or raised there later: a screen that builds more
// widgets after the layer was raised, or a card that raises itself, would
// otherwise end up drawn over the layer and take its clicks. One such layer per
// parent.
class StayOnTop : public QObject {
    Q_OBJECT
public:
    explicit StayOnTop(QWidget* layer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSibling(QObject* child);
    void raiseLayer();

    QPointer<QWidget> m_layer;
    bool m_raising = false;
};
