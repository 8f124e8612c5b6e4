/*
 * A read-only line shows the chosen items, and a pop-up menu with a search box and a list changes
 * them. Each opening resets the menu, shows it as loading and asks the loader for items; the
 * answer or failure then fills the menu. Typing either filters the loaded items in place or, after
 * a pause, asks the loader again. In single mode a click sets the value and closes the menu.
 * Otherwise ticks gather in m_ticked and reach the control only through OK, so closing the menu in
 * another way leaves the value alone.
 */
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/support/popup_placement.h"

#include "ui/theme/theme.h"

#include "core/form/form_control.h"
#include "ui/widgets/support/material_icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int menuMaxHeight = 250;
}  // namespace

SearchMenu::SearchMenu(bool single, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_single(single)
{
    setObjectName(QStringLiteral("searchMenu"));
    setMaximumHeight(menuMaxHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Theme::space::small, Theme::space::small, Theme::space::small, Theme::space::small);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));  // the placeholder goes as one types
    layout->addWidget(m_search);
    m_progress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, as the length of a load is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);  // it may show the service's failure text
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_list = new QListWidget(this);
    layout->addWidget(m_list, 1);
    if (!single) {
        m_ok = new QPushButton(QStringLiteral("OK"), this);
        Theme::style::setRole(*m_ok, Theme::style::Role::primaryCompact);
        layout->addWidget(m_ok, 0, Qt::AlignRight);
        connect(m_ok, &QPushButton::clicked, this, [this] {
            // The ticks are sent before hiding, so the control has its value by the time closed()
            // marks it touched.
            Q_EMIT confirmed(m_ticked);
            hide();
        });
        // m_ticked follows the boxes here, whoever changed them, and keeps the order of ticking.
        // It is kept apart from the list because a new search replaces the list's items while the
        // ticks must last.
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            const bool on = item->checkState() == Qt::Checked;
            if (on && !m_ticked.contains(item->text()))
                m_ticked.append(item->text());
            else if (!on)
                m_ticked.removeAll(item->text());
        });
    }
    connect(m_search, &QLineEdit::textChanged, this, &SearchMenu::narrow);
    // A click on an item's tick box is toggled by the list itself before it reports the
    // click; only a click elsewhere on the item is toggled here (so each click toggles once).
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_single) {
            Q_EMIT picked(item->text());
            hide();
            return;
        }
        // Say an item was unticked at the press. A click on its box makes it ticked before this
        // runs, the states differ and nothing more is done. A click on its text leaves it
        // unticked, so it is ticked below.
        const bool toggledByTheBox = item == m_pressedItem && item->checkState() != m_pressedState;
        m_pressedItem = nullptr;
        if (!toggledByTheBox)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

bool SearchMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The filter sees the press before the list does, so this is the state before any toggle.
        // The event is passed on for the list to handle as usual.
        m_pressedItem = m_list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        m_pressedState = m_pressedItem ? m_pressedItem->checkState() : Qt::Unchecked;
    }
    return QFrame::eventFilter(watched, event);
}

QStringList SearchMenu::visibleItems() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        if (!m_list->item(i)->isHidden())
            out.append(m_list->item(i)->text());
    return out;
}

void SearchMenu::clickItem(const QString& text)
{
    // Sends the list's own signal, so the same handler runs as for a mouse click. With no press
    // recorded, a tick is toggled by that handler.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text() == text)
            Q_EMIT m_list->itemClicked(m_list->item(i));
}

void SearchMenu::showLoading()
{
    // Clearing the list deletes its items, so the remembered press must go first or it would point
    // at a deleted one. The other two methods that refill or empty the list do the same.
    m_pressedItem = nullptr;
    m_list->clear();
    m_status->hide();
    m_progress->show();
}

void SearchMenu::showItems(const QStringList& items)
{
    // The bar is hidden first because narrow() returns early while it is visible.
    m_progress->hide();
    m_pressedItem = nullptr;
    const QSignalBlocker quiet(m_list);  // filling the list ticks nothing
    m_list->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, m_list);
        // Ticks are restored by text, so an item ticked under one search is ticked again when a
        // later answer brings it back.
        if (!m_single)
            item->setCheckState(m_ticked.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
    narrow();
}

void SearchMenu::showFailure(const QString& text)
{
    m_progress->hide();
    m_pressedItem = nullptr;
    m_list->clear();
    // The text is set directly, without narrow(), which would replace it with the message for an
    // empty list.
    m_status->setText(text.isEmpty() ? QStringLiteral("Unknown Error") : text);
    m_status->show();
}

void SearchMenu::narrow()
{
    if (m_progress->isVisible())
        return;
    // With local narrowing, typing "an" over Apple, Banana and Mango hides Apple and counts two;
    // "xy" counts none and brings up the message. Without it the text is empty, which each item
    // contains, so the whole answer stays visible. Hidden items keep their ticks.
    const QString typed = m_narrowsLocally ? m_search->text() : QString();
    int shown = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool match = item->text().contains(typed, Qt::CaseInsensitive);
        item->setHidden(!match);
        shown += match;
    }
    m_status->setText(QStringLiteral("No data found"));
    m_status->setVisible(shown == 0);
}

void SearchMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SearchMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

CustomSearchField::CustomSearchField(FormGroup& form, Options options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName}, parent)
    , m_loader(std::move(options.loader))
    , m_single(options.single)
    , m_searchesService(options.searchesService)
{
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setPlaceholderText(options.hint);
    m_display->setCursor(Qt::PointingHandCursor);
    setEditor(m_display);
    addTrailing(new IconLabel(MaterialIcon::arrowDropDown, 24, QColor::fromRgba(InputDecoration::iconColor), this));

    m_menu = new SearchMenu(options.single, this);
    // When the service does the searching its answer is shown whole, even items whose text does
    // not contain the typed words.
    m_menu->setNarrowsLocally(!m_searchesService);
    if (m_searchesService) {
        // The service is asked once typing pauses, not for every key.
        m_typingPause = new QTimer(this);
        m_typingPause->setSingleShot(true);
        m_typingPause->setInterval(typingPauseMs);
        connect(m_typingPause, &QTimer::timeout, this, [this] { load(m_menu->searchBox()->text()); });
        // textEdited reports only the user's typing, so the clear() in openMenu() does not start a
        // pause. Each key restarts the timer, and the load uses the text as it stands when the
        // timer ends.
        connect(m_menu->searchBox(), &QLineEdit::textEdited, this, [this] {
            m_loads.drop();  // an answer for the text before is no longer wanted
            m_menu->showLoading();
            m_typingPause->start();
        });
    }
    // The drop-down is a window of its own: it and its items are named after the field.
    m_menu->setAccessibleName(options.label);
    m_menu->list()->setAccessibleName(options.label);
    connect(m_menu, &SearchMenu::picked, this, [this](const QString& item) { control()->setValue(item); });
    connect(m_menu, &SearchMenu::confirmed, this, [this](const QStringList& ticked) {
        // Items held before keep their order; newly ticked ones follow.
        QStringList value;
        // With C, A, B held and A, D, C ticked, this loop gives C, A and the next one adds D. B is
        // gone because it is no longer ticked.
        for (const QString& item : held())
            if (ticked.contains(item))
                value.append(item);
        for (const QString& item : ticked)
            if (!value.contains(item))
                value.append(item);
        control()->setValue(value);
    });
    connect(m_menu, &SearchMenu::closed, this, [this] {
        control()->markAsTouched();
        refreshLook();
    });
}

// Gives a list and a single text the same form, so the display, the starting ticks and the merge
// on OK need no case for each mode. A control holding neither gives an empty list.
QStringList CustomSearchField::held() const
{
    if (const auto* list = std::get_if<QStringList>(&control()->value()))
        return *list;
    if (const auto* text = std::get_if<QString>(&control()->value()))
        return {*text};
    return {};
}

void CustomSearchField::showValue()
{
    m_display->setText(held().join(QStringLiteral(", ")));
}

bool CustomSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_display) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool openKey = key
            && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || key->key() == Qt::Key_Down);
        if (click || openKey) {
            openMenu();
            return true;
        }
    }
    return FieldShell::eventFilter(watched, event);
}

void CustomSearchField::openMenu()
{
    // A pause left from the last opening would otherwise fire into this one and load a second
    // time. The timer exists only when the service is searched.
    if (m_typingPause)
        m_typingPause->stop();
    m_menu->searchBox()->clear();
    // Ticks start from the control's value each time, so those left unconfirmed at the last
    // opening are not carried over.
    m_menu->startTicks(held());
    // The menu is as wide as the field but at least 240: a field of 180 gets 240, one of 400 gets
    // 400.
    m_menu->setFixedWidth(qMax(width(), 240));
    m_menu->showLoading();
    placePopupInWindow(m_menu, this, frame()->height());
    m_menu->show();
    m_menu->searchBox()->setFocus();
    // Loading comes last, so an answer that is ready at once replaces the loading look instead of
    // being wiped by it.
    load(m_menu->searchBox()->text());
}

void CustomSearchField::load(const QString& search)
{
    // A later opening has its own load; only the newest one shows.
    auto pending = m_loader(search);
    m_loads.run(
        this, std::move(pending), [this](const QStringList& items) { m_menu->showItems(items); },
        [this](const QString& failure) { m_menu->showFailure(failure); });
}
