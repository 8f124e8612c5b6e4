#pragma once

#include "ui/widgets/sidebar/sidebar_items.h"

#include <QList>
#include <QWidget>

class CapabilitiesCubit;
class QAbstractButton;
class QVariantAnimation;
class Router;
class SidebarController;

// The administration navigation rail: the items it is given (one per administration kind), a rule and the toggle that
// switches between extended (icons and labels) and narrow (icons only). All of its state
// lives in the shared controller, so every rail on screen (the shell's and a drawer's)
// shows the same selection and width, and both survive moves between screens.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(SidebarController& controller, Router& router, QList<SidebarItem> items, QWidget* parent = nullptr);

    SidebarController& controller() const { return m_controller; }
    QAbstractButton* itemButton(int index) const;
    QAbstractButton* toggleButton() const { return m_toggle; }
    // 0 when narrow, 1 when extended; in between while the width animates.
    qreal extension() const { return m_extension; }
    // The width the rail takes with its margins when settled.
    static int outerWidth(bool extended);
    // Shows the entries that need circulation once the library is known to offer it
    // (asking it if nobody has yet); until then they stay hidden.
    void followCapabilities(CapabilitiesCubit& capabilities);

Q_SIGNALS:
    // After an item was tapped (its path asked for and its selection made).
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tapItem(int index);
    void refreshSelection();
    void selectRouteShown();
    void animateTo(bool extended);
    void setExtension(qreal extension);
    QRectF railRect() const;
    void placeChildren();
    void showOffered(bool circulation);

    SidebarController& m_controller;
    Router& m_router;
    QList<SidebarItem> m_entries;
    QList<QAbstractButton*> m_items;
    QAbstractButton* m_toggle;
    QVariantAnimation* m_animation;
    qreal m_extension;
};
