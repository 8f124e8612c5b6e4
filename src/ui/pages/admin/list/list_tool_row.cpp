/*
 * Lays out a row of controls and moves buttons into a "More" menu when the row is too narrow for
 * them. Parts are added in reading order, and each foldable button is also registered with a fold
 * rank and a menu entry that stands in for it. Every registration, change of offer, resize or
 * layout request leads to a refit, which tries out widths on a list of flags and only then changes
 * what is shown. That list runs parallel to the registered buttons, so both are read by the same
 * index.
 */
#include "ui/pages/admin/list/list_tool_row.h"

#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

// Shows or hides only when that changes: a change asks for a new layout, which fits the
// row again.
void setShown(QWidget& widget, bool shown)
{
    // isHidden() tells the widget's own setting, so the comparison also holds while the window
    // itself is not shown yet.
    if (widget.isHidden() == shown)
        widget.setVisible(shown);
}

}  // namespace

ListToolRow::ListToolRow(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("listToolRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Theme::space::medium);

    m_more = new QPushButton(QStringLiteral("More"), this);
    m_more->setObjectName(QStringLiteral("moreButton"));
    m_more->setAccessibleName(QStringLiteral("More actions"));
    m_more->setToolTip(QStringLiteral("The list's actions there is no room for beside the search"));
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setFixedHeight(Theme::adminShell::listControlHeight);
    Theme::style::setRole(*m_more, Theme::style::Role::neutral);
    m_menu = new QMenu(m_more);
    m_menu->setObjectName(QStringLiteral("moreMenu"));
    m_menu->setToolTipsVisible(true);
    m_more->setMenu(m_menu);
    m_more->hide();
    // Added first because it marks the place: later parts are inserted in front of it, while
    // addEnd() appends behind it.
    m_layout->addWidget(m_more);
}

void ListToolRow::addSearch(QWidget* field)
{
    m_search = field;
    m_layout->insertWidget(m_layout->indexOf(m_more), field, 1);
}

void ListToolRow::addWidget(QWidget* widget)
{
    m_layout->insertWidget(m_layout->indexOf(m_more), widget);
}

void ListToolRow::addEnd(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void ListToolRow::addStretch()
{
    m_layout->insertStretch(m_layout->indexOf(m_more), 1);
}

void ListToolRow::addFoldable(QPushButton* button, int foldRank)
{
    addWidget(button);
    registerFoldable(button, foldRank);
}

// For a button that already sits in the layout of a widget in this row: it is measured and folded
// like the others but not placed again.
void ListToolRow::addFoldableInside(QPushButton* button, int foldRank)
{
    registerFoldable(button, foldRank);
}

void ListToolRow::registerFoldable(QPushButton* button, int foldRank)
{
    QAction* entry = nullptr;
    // The button needs its menu, text and tooltip before it is registered, as they are read once
    // here.
    if (QMenu* own = button->menu()) {
        // The same actions as the button's menu, so each does exactly what it does there.
        auto* submenu = new QMenu(button->text(), m_menu);
        submenu->setToolTipsVisible(true);
        submenu->addActions(own->actions());
        entry = m_menu->addMenu(submenu);
    } else {
        entry = m_menu->addAction(button->text());
        // Going through click() runs whatever is connected to the button, which works while the
        // button is hidden.
        connect(entry, &QAction::triggered, button, &QPushButton::click);
    }
    entry->setToolTip(button->toolTip());
    entry->setVisible(false);
    m_foldables.append({.button = button, .rank = foldRank, .entry = entry});
    refit();
}

// The pointer leads into m_foldables, so use it before another button is registered.
const ListToolRow::Foldable* ListToolRow::find(const QPushButton* button) const
{
    const auto at = std::find_if(
        m_foldables.cbegin(), m_foldables.cend(), [button](const Foldable& f) { return f.button == button; });
    return at == m_foldables.cend() ? nullptr : &*at;
}

void ListToolRow::setOffered(QPushButton* button, bool offered)
{
    for (Foldable& foldable : m_foldables)
        if (foldable.button == button)
            foldable.offered = offered;
    refit();
}

bool ListToolRow::isOffered(const QPushButton* button) const
{
    const Foldable* foldable = find(button);
    return foldable && foldable->offered;
}

bool ListToolRow::isFolded(const QPushButton* button) const
{
    const Foldable* foldable = find(button);
    return foldable && foldable->folded;
}

QAction* ListToolRow::entryFor(const QPushButton* button) const
{
    const Foldable* foldable = find(button);
    return foldable ? foldable->entry : nullptr;
}

bool ListToolRow::event(QEvent* event)
{
    // A part of the row changed its size (a button shown, the output bar's progress).
    if (event->type() == QEvent::LayoutRequest)
        refit();
    return QWidget::event(event);
}

void ListToolRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void ListToolRow::refit()
{
    // Showing or hiding parts below can bring events that call this again before it has finished.
    if (m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    QList<int> order;
    for (int i = 0; i < m_foldables.size(); ++i)
        if (m_foldables.at(i).offered)
            order.append(i);
    // Lower ranks fold first, and equal ranks in the order they were registered: ranks 2, 1, 2
    // give the indexes 1, 0, 2.
    std::stable_sort(
        order.begin(), order.end(), [this](int a, int b) { return m_foldables.at(a).rank < m_foldables.at(b).rank; });
    // Starts with nothing folded, so buttons come back when the row widens. The first fold also
    // brings in the width of "More", which may force a second. With all offered buttons folded the
    // loop ends, even if the row is still too wide.
    QList<bool> folded(m_foldables.size(), false);
    for (int next = 0; next < order.size() && neededWidth(folded) > width(); ++next)
        folded[order.at(next)] = true;
    apply(folded);
}

int ListToolRow::neededWidth(const QList<bool>& folded) const
{
    return layoutWidth(*m_layout, folded);
}

int ListToolRow::layoutWidth(const QLayout& layout, const QList<bool>& folded) const
{
    const QMargins margins = layout.contentsMargins();
    int total = margins.left() + margins.right();
    int counted = 0;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        const int width = itemWidth(*item, folded);
        if (width < 0)
            continue;
        total += width;
        if (!item->spacerItem())
            ++counted;
    }
    // Gaps lie between shown items only, and stretches do not count: widths 100, 80 and 60 with a
    // spacing of 8 need 240 + 16 = 256.
    return total + std::max(0, layout.spacing()) * std::max(0, counted - 1);
}

// The item's width in the row as `folded` would show it; -1 for an item not shown.
int ListToolRow::itemWidth(QLayoutItem& item, const QList<bool>& folded) const
{
    if (QLayout* inner = item.layout())
        return layoutWidth(*inner, folded);
    QWidget* widget = item.widget();
    if (!widget)
        return item.sizeHint().width();  // a stretch: nothing
    const auto own = [widget] { return std::max(widget->sizeHint().width(), widget->minimumWidth()); };
    if (widget == m_more) {
        for (int i = 0; i < m_foldables.size(); ++i)
            if (m_foldables.at(i).offered && folded.at(i))
                return own();
        return -1;
    }
    // Decided by the flags being tried, not by isHidden(), which still reflects the previous fit.
    for (int i = 0; i < m_foldables.size(); ++i)
        if (m_foldables.at(i).button == widget)
            return m_foldables.at(i).offered && !folded.at(i) ? own() : -1;
    if (widget->isHidden())
        return -1;
    // The search takes up spare room, so it counts with the least width it may shrink to; its size
    // hint could fold buttons too early.
    if (widget == m_search)
        return Theme::adminShell::listSearchMinimum;
    // The widget's own size hint reflects its buttons as now shown, so its layout is added up with
    // the tried flags instead.
    if (widget->layout() && holdsFoldable(*widget))
        return layoutWidth(*widget->layout(), folded);
    return own();
}

bool ListToolRow::holdsFoldable(const QWidget& widget) const
{
    return std::any_of(m_foldables.cbegin(), m_foldables.cend(),
        [&widget](const Foldable& f) { return widget.isAncestorOf(f.button); });
}

void ListToolRow::apply(const QList<bool>& folded)
{
    bool any = false;
    for (int i = 0; i < m_foldables.size(); ++i) {
        Foldable& foldable = m_foldables[i];
        foldable.folded = foldable.offered && folded.at(i);
        any = any || foldable.folded;
        setShown(*foldable.button, foldable.offered && !foldable.folded);
        foldable.entry->setVisible(foldable.folded);
        // click() does nothing on a disabled button, so the entry takes over that state at each
        // refit.
        foldable.entry->setEnabled(foldable.button->isEnabled());
    }
    setShown(*m_more, any);
}
