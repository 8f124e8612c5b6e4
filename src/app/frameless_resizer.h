#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Resizing for a window without a system frame: near an edge or corner the pointer
// shows the resize cursor, and pressing there hands the drag to the window system
// (startSystemResize). Watches the native window, so it sees the pointer before
// any child widget does.
class FramelessResizer : public QObject {
    Q_OBJECT
public:
    static constexpr int borderWidth = 6;

    explicit FramelessResizer(QWidget* window);

    Qt::Edges edgesAt(QPoint posInWindow) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursorFor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    bool m_overridingCursor = false;
};
