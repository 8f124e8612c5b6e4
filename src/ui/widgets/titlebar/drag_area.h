#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

// An empty stretch of a title bar: dragging it moves the window, double-clicking it
// maximises the window or restores it. A width of 0 makes it fill the free space.
// The move is handed to the window system only once the pointer has moved the drag
// distance with the button held: a window manager takes the pointer for a move, and
// one started on the press swallowed the second click of a double-click.
class DragArea : public QWidget {
    Q_OBJECT
public:
    explicit DragArea(int width = 0, QWidget* parent = nullptr);

Q_SIGNALS:
    void moveStarted();  // the drag was handed to the window system

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_pressedAt;  // global, while the left button is held here
};
