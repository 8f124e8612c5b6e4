#include "app/desk_shortcuts.h"

#include "routes/router.h"
#include "ui/context/desk_screen.h"
#include "ui/widgets/dialog/modal_overlay.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

namespace {

DeskScreen* deskScreen(QWidget* screen)
{
    return dynamic_cast<DeskScreen*>(screen);
}

QAbstractButton* shownBackIn(QWidget* root)
{
    if (!root)
        return nullptr;
    const auto buttons = root->findChildren<QAbstractButton*>(QString::fromLatin1(DeskScreen::backControlName));
    for (QAbstractButton* button : buttons)
        if (button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

}  // namespace

DeskShortcuts::DeskShortcuts(QWidget* window, Router& router)
    : QObject(window)
    , m_window(window)
    , m_router(router)
{
    bind(DeskKeys::search(), &DeskShortcuts::focusSearch);
    bind(DeskKeys::reload(), &DeskShortcuts::reload);
    bind(DeskKeys::back(), &DeskShortcuts::goBack);
    bind(DeskKeys::quit(), &DeskShortcuts::quit);
    // Escape is what is left over when nothing inside the window wanted it.
    window->installEventFilter(this);
    // The mouse's back button, wherever in the window it is pressed.
    qApp->installEventFilter(this);
}

void DeskShortcuts::bind(const QList<QKeySequence>& keys, bool (DeskShortcuts::*action)())
{
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, m_window, nullptr, nullptr, Qt::WindowShortcut);
        // A held key is one press: holding F5 sends one reload, not a burst. ("/" typed
        // into a field stays a character: text fields take printable keys first.)
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (!dialogOpen())
                (this->*action)();
        });
    }
}

QWidget* DeskShortcuts::currentScreen() const
{
    if (QWidget* inner = m_router.currentInnerScreen())
        return inner;
    return m_router.currentScreen();
}

bool DeskShortcuts::dialogOpen() const
{
    if (!m_window)
        return false;
    const auto overlays = m_window->findChildren<ModalOverlay*>();
    return std::any_of(overlays.begin(), overlays.end(), [](const ModalOverlay* o) { return o->isVisible(); });
}

bool DeskShortcuts::focusSearch()
{
    DeskScreen* screen = deskScreen(currentScreen());
    return screen && screen->focusSearch();
}

bool DeskShortcuts::reload()
{
    DeskScreen* screen = deskScreen(currentScreen());
    return screen && screen->reload();
}

QAbstractButton* DeskShortcuts::shownBackControl() const
{
    QWidget* inner = m_router.currentInnerScreen();
    if (QAbstractButton* own = shownBackIn(inner))
        return own;
    return shownBackIn(m_router.currentScreen());
}

bool DeskShortcuts::goBack()
{
    QAbstractButton* back = shownBackControl();
    if (!back)
        return false;
    // The same press as the mouse's, so every screen's own way back applies.
    back->click();
    return true;
}

bool DeskShortcuts::closeTopCard()
{
    if (!m_window)
        return false;
    // The cards are children of the window; the last one among its children is on top.
    const QObjectList& layers = m_window->children();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        auto* card = qobject_cast<AwesomeSnackbarContent*>(*it);
        if (card && card->isVisible() && card->closeButton()) {
            card->closeButton()->click();
            return true;
        }
    }
    return false;
}

bool DeskShortcuts::quit()
{
    return m_window && m_window->close();
}

bool DeskShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_window) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (DeskKeys::closeCard().contains(QKeySequence(key->keyCombination())) && !dialogOpen() && closeTopCard())
            return true;
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::BackButton && widget && m_window && widget->window() == m_window && !dialogOpen()) {
            goBack();
            return true;
        }
    }
    return false;
}
