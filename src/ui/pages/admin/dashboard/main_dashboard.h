#pragma once

#include "routes/inner_screen_host.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class AdminTitlebar;
class QHBoxLayout;

// The administration shell: its title bar on top and the inner area that shows the
// child route's screen. The shell stays while the inner screen changes.
class MainDashboard : public QWidget, public InnerScreenHost {
    Q_OBJECT
public:
    explicit MainDashboard(const AppContext& context, QWidget* parent = nullptr);

    void setInnerScreen(QWidget* screen) override;
    QWidget* innerScreen() const { return m_inner; }
    AdminTitlebar* titlebar() const { return m_titlebar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMargins();

    AdminTitlebar* m_titlebar;
    QHBoxLayout* m_innerArea;
    QPointer<QWidget> m_inner;
};
