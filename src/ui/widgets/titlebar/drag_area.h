#pragma once

#include <QWidget>

// An empty stretch of a title bar: dragging it moves the window, double-clicking it
// maximises the window or restores it. A width of 0 makes it fill the free space.
class DragArea : public QWidget {
    Q_OBJECT
public:
    explicit DragArea(int width = 0, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
