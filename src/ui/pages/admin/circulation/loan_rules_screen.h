#pragma once

#include "core/helper/call_guard.h"
#include "core/helper/library_due_date.h"
#include "models/policy.h"
#include "ui/pages/admin/admin_inner_screen.h"

#include <QDate>
#include <QMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "/admin/policy": the library's loan rules. Numbers, the closed weekdays and the
// closed dates (added with a date picker), with a line that says when a lend made
// today would be due as the fields change, reckoned as the service does. "Save" sends
// the whole set; a refusal shows each field's message under that field.
class LoanRulesScreen : public AdminInnerScreen {
    Q_OBJECT
public:
    explicit LoanRulesScreen(const AppContext& context, QWidget* parent = nullptr);

    // "A lend made today is due on Monday 18 January 2027."
    static QString dueLine(QDate today, int loanDays, const LibraryClosedDays& closed);

    QLabel* dueLabel() const { return m_due; }
    QSpinBox* numberField(const QString& key) const { return m_numbers.value(key); }
    QCheckBox* weekdayBox(int weekday) const { return m_weekdays.value(weekday); }
    QLineEdit* overdueDaysField() const { return m_overdueDays; }
    QListWidget* closedDatesList() const { return m_dates; }
    // The message under the field of this key ("loan_days"), empty when none.
    QString messageOf(const QString& key) const;
    QPushButton* saveButton() const { return m_save; }
    bool isLoaded() const { return m_loaded; }

    void addClosedDate(QDate day);
    void openDatePicker();
    void save();

    // The day the due line counts from; the library's today unless a test sets it.
    void setToday(QDate today);

private:
    void load();
    void showPolicy(const Policy& policy);
    void updateDueLine();
    LibraryClosedDays closedDays() const;
    std::optional<Policy> policyFromFields();
    void showMessages(const QMap<QString, QStringList>& fields);
    QLabel* addMessage(const QString& key, QWidget* parent);

    QDate m_today;
    bool m_loaded = false;
    QMap<QString, QSpinBox*> m_numbers;
    QMap<int, QCheckBox*> m_weekdays;
    QLineEdit* m_overdueDays;
    QCheckBox* m_block;
    QListWidget* m_dates;
    QMap<QString, QLabel*> m_messages;
    QLabel* m_due;
    QPushButton* m_save;
    CallGuard m_calls;
};
