#include "ui/widgets/custom_field/custom_search_field.h"

#include "app/theme.h"

#include "core/form/form_control.h"
#include "ui/widgets/support/material_icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int menuMaxHeight = 250;
} // namespace

SearchMenu::SearchMenu(bool single, QWidget* parent) : QFrame(parent, Qt::Popup), single_(single)
{
    setObjectName(QStringLiteral("searchMenu"));
    setStyleSheet(QStringLiteral("#searchMenu { background: %1; border: 1px solid %2; border-radius: %3px; }").arg(Theme::color::css(Theme::color::menuBackground), Theme::color::css(Theme::color::menuBorder)).arg(Theme::radius::card));
    setMaximumHeight(menuMaxHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    layout->addWidget(search_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    layout->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    list_ = new QListWidget(this);
    layout->addWidget(list_, 1);
    if (!single) {
        ok_ = new QPushButton(QStringLiteral("OK"), this);
        layout->addWidget(ok_, 0, Qt::AlignRight);
        connect(ok_, &QPushButton::clicked, this, [this] {
            QStringList ticked;
            for (int i = 0; i < list_->count(); ++i)
                if (list_->item(i)->checkState() == Qt::Checked) ticked.append(list_->item(i)->text());
            emit confirmed(ticked);
            hide();
        });
    }
    connect(search_, &QLineEdit::textChanged, this, &SearchMenu::narrow);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (single_) {
            emit picked(item->text());
            hide();
        } else {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    });
}

QStringList SearchMenu::visibleItems() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        if (!list_->item(i)->isHidden()) out.append(list_->item(i)->text());
    return out;
}

void SearchMenu::clickItem(const QString& text)
{
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text() == text) emit list_->itemClicked(list_->item(i));
}

void SearchMenu::showLoading()
{
    list_->clear();
    status_->hide();
    progress_->show();
}

void SearchMenu::showItems(const QStringList& items, const QStringList& ticked)
{
    progress_->hide();
    list_->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list_);
        if (!single_) item->setCheckState(ticked.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
    narrow();
}

void SearchMenu::showFailure(const QString& text)
{
    progress_->hide();
    list_->clear();
    status_->setText(text.isEmpty() ? QStringLiteral("Unknown Error") : text);
    status_->show();
}

void SearchMenu::narrow()
{
    if (progress_->isVisible()) return;
    const QString typed = search_->text();
    int shown = 0;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const bool match = item->text().contains(typed, Qt::CaseInsensitive);
        item->setHidden(!match);
        shown += match;
    }
    status_->setText(QStringLiteral("No data found"));
    status_->setVisible(shown == 0);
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
    emit closed();
}

CustomSearchField::CustomSearchField(FormGroup& form, Options options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName}, parent), loader_(std::move(options.loader)),
      single_(options.single)
{
    display_ = new QLineEdit(this);
    display_->setReadOnly(true);
    display_->setPlaceholderText(options.hint);
    display_->setCursor(Qt::PointingHandCursor);
    setEditor(display_);
    addTrailing(new IconLabel(MaterialIcon::arrowDropDown, 24, QColor::fromRgba(InputDecoration::iconColor), this));

    menu_ = new SearchMenu(options.single, this);
    connect(menu_, &SearchMenu::picked, this, [this](const QString& item) { control()->setValue(item); });
    connect(menu_, &SearchMenu::confirmed, this, [this](const QStringList& ticked) {
        // Items held before keep their order; newly ticked ones follow.
        QStringList value;
        for (const QString& item : held())
            if (ticked.contains(item)) value.append(item);
        for (const QString& item : ticked)
            if (!value.contains(item)) value.append(item);
        control()->setValue(value);
    });
    connect(menu_, &SearchMenu::closed, this, [this] {
        control()->markAsTouched();
        refreshLook();
    });
}

QStringList CustomSearchField::held() const
{
    if (const auto* list = std::get_if<QStringList>(&control()->value())) return *list;
    if (const auto* text = std::get_if<QString>(&control()->value())) return {*text};
    return {};
}

void CustomSearchField::showValue()
{
    display_->setText(held().join(QStringLiteral(", ")));
}

bool CustomSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == display_) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool openKey = key && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down);
        if (click || openKey) {
            openMenu();
            return true;
        }
    }
    return FieldShell::eventFilter(watched, event);
}

void CustomSearchField::openMenu()
{
    menu_->searchBox()->clear();
    menu_->setFixedWidth(qMax(width(), 240));
    menu_->move(mapToGlobal(QPoint(0, frame()->height())));
    menu_->showLoading();
    menu_->show();
    menu_->searchBox()->setFocus();
    load(++generation_, menu_->searchBox()->text());
}

QCoro::Task<void> CustomSearchField::load(quint64 generation, QString search)
{
    QPointer<CustomSearchField> alive(this);
    QStringList items;
    QString failure;
    bool failed = false;
    try {
        auto pending = loader_(search);
        items = co_await std::move(pending);
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
    }
    // A later opening has its own load; only the newest one shows.
    if (!alive || generation != generation_) co_return;
    if (failed) menu_->showFailure(failure);
    else menu_->showItems(items, held());
}
