#pragma once

#include "ui/widgets/dialog/modal_overlay.h"

class QPropertyAnimation;
class Sidebar;

// A panel holding a sidebar that slides in from the left over its parent widget, with a
// scrim over the rest; tapping the scrim or pressing Escape closes it. It covers the
// whole parent while open, keeping the keyboard to itself, and is hidden while closed.
class SidebarDrawer : public ModalOverlay {
    Q_OBJECT
public:
    SidebarDrawer(Sidebar* sidebar, QWidget* parent);

    Sidebar* sidebar() const { return m_sidebar; }
    bool isOpen() const { return m_open; }
    void open();
    void close(bool animated = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitParent();
    int panelWidth() const;

    Sidebar* m_sidebar;
    QWidget* m_panel;
    QPropertyAnimation* m_slide;
    bool m_open = false;
};
