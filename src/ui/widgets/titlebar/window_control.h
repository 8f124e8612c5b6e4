#pragma once

class QWidget;

// Window operations shared by the title bars. Each does nothing when the widget has
// no window any more.
namespace WindowControl {
void startMove(QWidget* inside);
void toggleMaximized(QWidget* inside);
void minimize(QWidget* inside);
void close(QWidget* inside);
bool isMaximized(const QWidget* inside);
}  // namespace WindowControl
