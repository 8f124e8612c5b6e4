#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLayout;
class QLayoutItem;
class QMenu;
class QPushButton;

// The row above a list: the search field, which takes the room left, the list's actions
// and, last, the add button. Where the row is too narrow for every action beside a search
// field still wide enough to type in, the less-used actions leave the row one after
// another (the lowest fold rank first) for the "More" menu at its end, each under its own
// text and doing what its button does; a button with a menu becomes a submenu with the
// same entries. As the row widens they come back. A row without a search folds only
// what does not fit at all.
//
// A foldable button's visibility belongs to the row: the page says whether the action is
// offered at all (setOffered), never shows or hides the button itself.
class ListToolRow : public QWidget {
    Q_OBJECT
public:
    explicit ListToolRow(QWidget* parent = nullptr);

    // The search field: stretched, and kept at least Theme::adminShell::listSearchMinimum
    // wide while there is anything left to fold.
    void addSearch(QWidget* field);
    // A widget placed in the row before the "More" button (the output bar).
    void addWidget(QWidget* widget);
    // A widget after the "More" button, always at the row's end (the add button).
    void addEnd(QWidget* widget);
    // For a row without a search: the actions keep to the right.
    void addStretch();
    // A button placed in the row that may fold into the menu.
    void addFoldable(QPushButton* button, int foldRank);
    // A button another widget of the row lays out (the output bar's) that may fold.
    void addFoldableInside(QPushButton* button, int foldRank);

    void setOffered(QPushButton* button, bool offered);
    bool isOffered(const QPushButton* button) const;
    bool isFolded(const QPushButton* button) const;

    QPushButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    // The menu entry that stands for `button` while it is folded (an action, or a
    // submenu's action); null for a button not of this row.
    QAction* entryFor(const QPushButton* button) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Foldable {
        QPushButton* button;
        int rank;
        QAction* entry;
        bool offered = true;
        bool folded = false;
    };
    void registerFoldable(QPushButton* button, int foldRank);
    const Foldable* find(const QPushButton* button) const;
    // Folds as few actions as leave the search its width, and shows the outcome.
    void refit();
    // The width the row needs with the actions of `folded` in the menu (by index), worked
    // out from the widgets' own sizes, so nothing is shown or hidden to find out.
    int neededWidth(const QList<bool>& folded) const;
    int layoutWidth(const QLayout& layout, const QList<bool>& folded) const;
    int itemWidth(QLayoutItem& item, const QList<bool>& folded) const;
    bool holdsFoldable(const QWidget& widget) const;
    void apply(const QList<bool>& folded);

    QHBoxLayout* m_layout;
    QWidget* m_search = nullptr;
    QPushButton* m_more;
    QMenu* m_menu;
    QList<Foldable> m_foldables;  // in the row's order, which is the menu's
    bool m_fitting = false;
};
