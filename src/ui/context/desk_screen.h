#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QWidget;

// The desk's keys, one list per action, the first of each as tooltips name it.
namespace DeskKeys {
QList<QKeySequence> search();  // Ctrl+F, "/"
QList<QKeySequence> reload();  // F5, Ctrl+R
QList<QKeySequence> back();  // Alt+Left (and the mouse's back button)
QList<QKeySequence> closeCard();  // Escape
QList<QKeySequence> quit();  // Ctrl+Q
// A control's tooltip with its keys: "Back (Alt+Left)", "Search (Ctrl+F or /)".
QString tip(const QString& what, const QList<QKeySequence>& keys);
}  // namespace DeskKeys

// What a screen offers the desk's keyboard (the window's shortcuts): putting the
// keyboard in its search field (Ctrl+F, "/") and asking again for what it shows (F5,
// Ctrl+R). A screen without either need not derive from it. Going back (Alt+Left, the
// mouse's back button) needs nothing here: it presses the back control the screen
// shows, a button named `backControlName`.
class DeskScreen {
public:
    static constexpr const char* backControlName = "backButton";

    virtual ~DeskScreen() = default;

    // Puts the keyboard in the screen's search field, brought into view, its text
    // selected; false when the screen has none to offer now.
    virtual bool focusSearch() { return false; }
    // Asks the service again for what the screen shows (the same search, the same
    // record, the list from its first page); false when there is nothing to reload.
    virtual bool reload() { return false; }

    // Focuses `field` as a shortcut does (its text selected); false when it is hidden.
    static bool focusField(QWidget* field);

protected:
    DeskScreen() = default;
    DeskScreen(const DeskScreen&) = default;
    DeskScreen& operator=(const DeskScreen&) = default;
};
