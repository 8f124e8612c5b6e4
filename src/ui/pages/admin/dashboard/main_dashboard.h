#pragma once

#include "routes/inner_screen_host.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class AdminTitlebar;
class QHBoxLayout;
class Sidebar;

// The administration shell: its title bar on top, the sidebar at the left from 768
// pixels up, and the inner area that shows the child route's screen. The shell stays
// while the inner screen changes.
class MainDashboard : public QWidget, public InnerScreenHost {
    Q_OBJECT
public:
    explicit MainDashboard(const AppContext& context, QWidget* parent = nullptr);

    void setInnerScreen(QWidget* screen) override;
    QWidget* innerScreen() const { return m_inner; }
    AdminTitlebar* titlebar() const { return m_titlebar; }
    // Null when the shell was made outside the administration module.
    Sidebar* sidebar() const { return m_sidebar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();

    AdminTitlebar* m_titlebar;
    Sidebar* m_sidebar = nullptr;
    QHBoxLayout* m_innerArea;
    QPointer<QWidget> m_inner;
};
