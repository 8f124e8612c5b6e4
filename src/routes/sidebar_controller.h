#pragma once

#include <QObject>

// The administration sidebar's state, shared by every administration screen. It lives
// while any administration screen is in the navigation history (the router owns it).
class SidebarController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int selectedIndex() const { return m_selectedIndex; }
    bool isExtended() const { return m_extended; }

    void selectIndex(int index)
    {
        if (index == m_selectedIndex)
            return;
        m_selectedIndex = index;
        Q_EMIT selectedIndexChanged(index);
    }
    void setExtended(bool extended)
    {
        if (extended == m_extended)
            return;
        m_extended = extended;
        Q_EMIT extendedChanged(extended);
    }

Q_SIGNALS:
    void selectedIndexChanged(int index);
    void extendedChanged(bool extended);

private:
    int m_selectedIndex = 0;
    bool m_extended = true;
};
