#pragma once

#include "core/helper/call_guard.h"
#include "ui/context/account_session.h"
#include "ui/theme/theme.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppContext;
class CustomButton;
class QLabel;
class QPushButton;
class WindowButtons;

// The right half of a title bar: a drag area, the account button with its menu, a
// drag strip and the window buttons. The stored user is loaded the first time the
// bar is shown (until then the bar shows the visitor's label and menu), and again
// whenever the session changes while the bar is there.
class RightSide : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 50;
    static constexpr int menuEntryHeight = Theme::size::menuEntry;

    struct Colors {
        QColor accountButton;
        QColor windowButtons;
        QColor windowButtonsHover;
    };

    RightSide(const AppContext& context, Colors colors, QWidget* parent = nullptr);

    QPushButton* accountButton() const { return m_accountButton; }
    CustomButton* addressButton() const { return m_addressButton; }
    WindowButtons* windowButtons() const { return m_windowButtons; }
    QMenu* accountMenu() const { return m_menu; }  // the menu last opened
    bool userLoaded() const { return m_loaded; }

Q_SIGNALS:
    void userArrived();  // the store has answered

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadUser();
    void showUser(std::optional<User> user);
    void reloadUser();
    void redraw();
    void openMenu();

    const AppContext& m_context;
    CustomButton* m_addressButton;
    QPushButton* m_accountButton;
    QLabel* m_accountLabel;
    WindowButtons* m_windowButtons;
    QPointer<QMenu> m_menu;
    std::optional<User> m_user;
    bool m_loadStarted = false;
    bool m_loaded = false;
    int m_labelRoom = 0;  // the width the account name was cut to
    CallGuard m_loads;
};
