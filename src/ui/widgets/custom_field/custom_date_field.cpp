/*
 * A read-only line shows the control's date, and a pop-up calendar changes it. A click or an
 * opening key on the line, or the calendar button, leads to openPicker(), which prepares the
 * calendar afresh from the control's value. A chosen day travels back as a signal, is turned into
 * local midnight and is put into the control. The control holds the only copy of the date: the
 * line and the calendar are filled from it.
 */
#include "ui/widgets/custom_field/custom_date_field.h"

#include "core/form/form_control.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/popup_placement.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QDate firstDay(1900, 1, 1);
const QDate lastDay(2100, 1, 1);
// A calendar page shows six weeks: no more days than these before the earliest one.
constexpr int daysShownBefore = 42;
}  // namespace

DatePickerPopup::DatePickerPopup(const QString& title, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    // The same title names the pop-up, the calendar and its day view, so the field is announced
    // whichever of them has the focus.
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Theme::space::tiny, Theme::space::tiny, Theme::space::tiny, Theme::space::tiny);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    // The calendar's own parts carry icons or nothing a screen reader could say: the
    // picker and its days are named after the field, the arrows for what they do.
    m_calendar->setAccessibleName(title);
    // These parts are looked up by the object names Qt gives them inside QCalendarWidget. Where a
    // lookup finds nothing, that part just keeps its own name.
    if (auto* days = m_calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(title);
    if (auto* previous = m_calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(QStringLiteral("Previous month"));
    if (auto* next = m_calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QStringLiteral("Next month"));
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
        // The day is sent before the pop-up hides, because hiding emits closed(): the control gets
        // its new value first and is marked touched after.
        Q_EMIT chosen(day);
        hide();
    });
    // Enter on a day arrives as activated rather than clicked, so both signals are needed for
    // mouse and keyboard to choose alike.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
        Q_EMIT chosen(day);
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

// Each way of closing ends here, be it a choice, Escape or a click outside, so closed() needs no
// separate call in any of them.
void DatePickerPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

CustomDateField::CustomDateField(FormGroup& form, const Options& options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName}, parent)
    , m_earliest(options.earliest ? options.earliest->date() : firstDay)
{
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setCursor(Qt::PointingHandCursor);
    m_clear = new QToolButton(this);
    m_clear->setFont(materialIconFont(20));
    m_clear->setText(QString(QChar(MaterialIcon::clear)));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear %1").arg(options.label));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The monostate alternative stands for no date. Clearing counts as a user's action, hence
        // the touched mark, though the picker was never open.
        control()->setValue(std::monostate{});
        control()->markAsTouched();
    });
    // The calendar icon opens the picker as the field itself does; the keyboard opens
    // it from the field, so the icon takes no focus of its own.
    m_calendarButton = new QToolButton(this);
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    m_calendarButton->setFont(materialIconFont(20));
    m_calendarButton->setText(QString(QChar(MaterialIcon::calendarToday)));
    m_calendarButton->setAutoRaise(true);
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setCursor(Qt::PointingHandCursor);
    m_calendarButton->setToolTip(QStringLiteral("Open calendar"));
    m_calendarButton->setAccessibleName(QStringLiteral("Open calendar for %1").arg(options.label));
    connect(m_calendarButton, &QToolButton::clicked, this, &CustomDateField::openPicker);
    setEditor(m_display);
    addTrailing(m_clear);
    addTrailing(m_calendarButton);

    m_picker = new DatePickerPopup(options.label, this);
    connect(m_picker, &DatePickerPopup::chosen, this, [this](QDate day) {
        const DateTime value = DateTime::localMidnight(day);
        // Choosing the day already held gives an equal value and sets nothing, so no change is
        // reported for it. The touched mark still follows from closed().
        const auto* held = std::get_if<DateTime>(&control()->value());
        if (!held || !(*held == value))
            control()->setValue(value);
    });
    connect(m_picker, &DatePickerPopup::closed, this, [this] { control()->markAsTouched(); });
    // Draws the control's initial value; it has to come after the line and the clear button exist,
    // as showValue() uses both.
    showValue();
}

void CustomDateField::showValue()
{
    const auto* held = std::get_if<DateTime>(&control()->value());
    m_display->setText(held ? held->date().toString(QStringLiteral("yyyy/MM/dd")) : QString());
    // The clear button shows only while there is a date to clear.
    m_clear->setVisible(held != nullptr);
}

bool CustomDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_display) {
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool openKey = key
            && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || key->key() == Qt::Key_Down);
        // Space, Return, Enter and Down open the picker like a mouse release. Returning true ends
        // the event here, so the line edit does not handle it as well.
        if (event->type() == QEvent::MouseButtonRelease || openKey) {
            openPicker();
            return true;
        }
    }
    return FieldShell::eventFilter(watched, event);
}

void CustomDateField::openPicker()
{
    QCalendarWidget* calendar = m_picker->calendar();
    // The range goes in before the selection, since the selected day must lie within it.
    calendar->setDateRange(m_earliest, lastDay);
    // The calendar paints the days before its minimum like any other of the month:
    // they are drawn as disabled, so no past day looks as if it could be picked.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat unavailable;
    unavailable.setForeground(calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    // A null date above removes all earlier formats, then the days before the earliest one are
    // greyed with the palette's present colour. With an earliest day of 2024-03-15 the loop runs
    // from 2024-02-02 to 2024-03-14, 42 days; the earliest day itself keeps its normal look.
    for (QDate day = m_earliest.addDays(-daysShownBefore); day < m_earliest; day = day.addDays(1))
        calendar->setDateTextFormat(day, unavailable);
    const auto* held = std::get_if<DateTime>(&control()->value());
    calendar->setSelectedDate(held ? held->date() : QDate::currentDate());
    placePopupInWindow(m_picker, this, frame()->height());
    m_picker->show();
    calendar->setFocus();
}
