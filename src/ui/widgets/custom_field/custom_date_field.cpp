#include "ui/widgets/custom_field/custom_date_field.h"

#include "core/form/form_control.h"
#include "ui/widgets/support/material_icons.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QDate firstDay(1900, 1, 1);
const QDate lastDay(2100, 1, 1);
} // namespace

DatePickerPopup::DatePickerPopup(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    calendar_ = new QCalendarWidget(this);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
        emit chosen(day);
        hide();
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) {
        emit chosen(day);
        hide();
    });
}

void DatePickerPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DatePickerPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

CustomDateField::CustomDateField(FormGroup& form, const Options& options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName}, parent),
      earliest_(options.earliest ? options.earliest->date() : firstDay)
{
    display_ = new QLineEdit(this);
    display_->setReadOnly(true);
    display_->setCursor(Qt::PointingHandCursor);
    clear_ = new QToolButton(this);
    clear_->setFont(materialIconFont(20));
    clear_->setText(QString(QChar(MaterialIcon::clear)));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setToolTip(QStringLiteral("Clear"));
    connect(clear_, &QToolButton::clicked, this, [this] {
        control()->setValue(std::monostate{});
        control()->markAsTouched();
    });
    setEditor(display_);
    addTrailing(clear_);
    addTrailing(new IconLabel(MaterialIcon::calendarToday, 20, QColor::fromRgba(InputDecoration::iconColor), this));

    picker_ = new DatePickerPopup(this);
    connect(picker_, &DatePickerPopup::chosen, this, [this](QDate day) {
        const DateTime value = DateTime::localMidnight(day);
        const auto* held = std::get_if<DateTime>(&control()->value());
        if (!held || !(*held == value)) control()->setValue(value);
    });
    connect(picker_, &DatePickerPopup::closed, this, [this] { control()->markAsTouched(); });
    showValue();
}

void CustomDateField::showValue()
{
    const auto* held = std::get_if<DateTime>(&control()->value());
    display_->setText(held ? held->date().toString(QStringLiteral("yyyy/MM/dd")) : QString());
    clear_->setVisible(held != nullptr);
}

bool CustomDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == display_) {
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool openKey = key && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down);
        if (event->type() == QEvent::MouseButtonRelease || openKey) {
            openPicker();
            return true;
        }
    }
    return FieldShell::eventFilter(watched, event);
}

void CustomDateField::openPicker()
{
    QCalendarWidget* calendar = picker_->calendar();
    calendar->setDateRange(earliest_, lastDay);
    const auto* held = std::get_if<DateTime>(&control()->value());
    calendar->setSelectedDate(held ? held->date() : QDate::currentDate());
    picker_->move(mapToGlobal(QPoint(0, frame()->height())));
    picker_->show();
    calendar->setFocus();
}
