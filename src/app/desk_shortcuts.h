#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;
class Router;

// The desk's keyboard, in one place for every screen (the window makes one; the keys
// are DeskKeys, which the controls' tooltips name):
//   Ctrl+F or "/"      the current screen's search field (DeskScreen::focusSearch)
//   F5 or Ctrl+R       reloads the current screen or table (DeskScreen::reload)
//   Alt+Left, and the mouse's back button: presses the back control the screen shows
//   Escape             closes the topmost message card (dialogs, drawers, menus and
//                      pop-ups close themselves on Escape before it gets here)
//   Ctrl+Q             closes the window, which ends the program
// While an in-window dialog or drawer is open none of them fires: the dialog keeps the
// keyboard, and answers Escape itself. Nor while the busy overlay is up (it eats every
// key) or a pop-up or menu has the keyboard (it is a window of its own).
class DeskShortcuts : public QObject {
    Q_OBJECT
public:
    DeskShortcuts(QWidget* window, Router& router);

    // What the keys do; each is false when it did nothing.
    bool focusSearch();
    bool reload();
    bool goBack();
    bool closeTopCard();
    bool quit();

    // The screen the keys are about: the administration inner screen, or the screen.
    QWidget* currentScreen() const;
    // The back control shown on the current screen (its own before the title bar's).
    QAbstractButton* shownBackControl() const;
    // An in-window dialog or drawer is open.
    bool dialogOpen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind(const QList<QKeySequence>& keys, bool (DeskShortcuts::*action)());

    QPointer<QWidget> m_window;
    Router& m_router;
};
