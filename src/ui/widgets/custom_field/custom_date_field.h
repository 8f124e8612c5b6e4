#pragma once

#include "models/date_time.h"
#include "ui/widgets/custom_field/field_shell.h"

#include <QFrame>
#include <optional>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// The date picker of a CustomDateField: a calendar in a pop-up.
class DatePickerPopup : public QFrame {
    Q_OBJECT
public:
    DatePickerPopup(const QString& title, QWidget* parent);
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    void chosen(QDate day);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCalendarWidget* m_calendar;
};

// A date input bound to a date control, shown as "yyyy/MM/dd". The picker runs
// from the earliest date (1900-01-01 unless given) to 2100-01-01; closing it, or
// the clear icon, marks the control touched.
class CustomDateField : public FieldShell {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString controlName;
        std::optional<DateTime> earliest = std::nullopt;  // first day the picker offers
    };

    CustomDateField(FormGroup& form, const Options& options, QWidget* parent = nullptr);

    void openPicker();
    DatePickerPopup* picker() const { return m_picker; }
    QLineEdit* display() const { return m_display; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* calendarButton() const { return m_calendarButton; }

protected:
    void showValue() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate m_earliest;
    QLineEdit* m_display;
    QToolButton* m_clear;
    QToolButton* m_calendarButton;
    DatePickerPopup* m_picker;
};
