/*
 * Shows the library's loan rules in a form and sends them back as a whole. The constructor builds
 * the fields, then load fetches the policy and showPolicy fills them in; save goes the other way
 * through policyFromFields and saveRules, and fills the form again from the service's answer. The
 * field keys hold this together, since one key finds a number field, its message label and the
 * service's refusal. Changes to the numbers, weekdays and closed dates lead to updateDueLine,
 * which reckons from what the form holds at that moment, saved or not.
 */
#include "ui/pages/admin/circulation/loan_rules_screen.h"

#include "core/repositories/policy_service.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/responsive.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One row is enough to add a whole number to the form. The member pointer lets the same table
// write the policy into the field and read the field back into a policy.
struct NumberRule {
    const char* key;  // the field's name, as the service names it and its messages
    const char* label;
    int Policy::*value;  // what the field shows and gives back
};
// The policy's whole numbers, in the order the form shows them: the one table the
// fields are made, filled and read from. The service judges their ranges (its
// messages say which), so the fields take any count of days.
constexpr NumberRule numberRules[] = {
    {"loan_days", "Loan days", &Policy::loanDays},
    {"max_renewals", "Renewals allowed", &Policy::maxRenewals},
    {"max_loans", "Books a reader may have at once", &Policy::maxLoans},
    {"hold_pickup_days", "Days a held copy waits", &Policy::holdPickupDays},
    {"due_soon_days", "Due-soon reminder, days before", &Policy::dueSoonDays},
};
// The due line finds its field through this, so the loan days must stay the first row of the
// table.
constexpr const NumberRule& loanDaysRule = numberRules[0];

const QString overdueKey = QStringLiteral("overdue_notice_days");
const QString blockKey = QStringLiteral("block_when_overdue");
const QString weekdaysKey = QStringLiteral("closed_weekdays");
const QString datesKey = QStringLiteral("closed_dates");

// The locale is fixed, so the day reads the same whatever the machine's language is: 2027-01-18
// gives "Monday 18 January 2027".
QString longDay(QDate day)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, QStringLiteral("dddd d MMMM yyyy"));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(Theme::font::detailFact);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

}  // namespace

// Builds every field before load is called, because the answer to that call writes into them.
// Until it arrives the fields stand at their defaults and Save is disabled.
LoanRulesScreen::LoanRulesScreen(const AppContext& context, QWidget* parent)
    : AdminInnerScreen(context, QStringLiteral("Loan rules"), parent)
    , m_today(libraryToday())
{
    setObjectName(QStringLiteral("LoanRules"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* canvas = new QWidget;
    scroll->setWidget(canvas);
    body()->addWidget(scroll, 1);
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, Theme::space::medium, Theme::space::large);
    column->setSpacing(Theme::space::medium);

    m_due = new QLabel(canvas);
    m_due->setObjectName(QStringLiteral("dueLine"));
    m_due->setWordWrap(true);
    QFont dueFont = m_due->font();
    dueFont.setPixelSize(Theme::font::detailFact);
    dueFont.setWeight(QFont::DemiBold);
    m_due->setFont(dueFont);
    column->addWidget(m_due);

    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(Theme::space::large);
    numbers->setVerticalSpacing(Theme::space::small);
    numbers->setColumnStretch(2, 1);
    int row = 0;
    for (const NumberRule& rule : numberRules) {
        const QString key = QString::fromLatin1(rule.key);
        auto* label = new QLabel(QString::fromLatin1(rule.label), canvas);
        auto* field = new QSpinBox(canvas);
        field->setObjectName(key);
        field->setAccessibleName(label->text());
        field->setRange(0, 100000);
        field->setMinimumWidth(110);
        label->setBuddy(field);
        numbers->addWidget(label, row, 0);
        numbers->addWidget(field, row, 1);
        numbers->addWidget(addMessage(key, canvas), row, 2);
        m_numbers.insert(key, field);
        connect(field, &QSpinBox::valueChanged, this, &LoanRulesScreen::updateDueLine);
        ++row;
    }
    auto* overdueLabel = new QLabel(QStringLiteral("Overdue reminders, days after"), canvas);
    m_overdueDays = new QLineEdit(canvas);
    m_overdueDays->setObjectName(overdueKey);
    m_overdueDays->setAccessibleName(overdueLabel->text());
    m_overdueDays->setPlaceholderText(QStringLiteral("1, 7, 14"));
    overdueLabel->setBuddy(m_overdueDays);
    numbers->addWidget(overdueLabel, row, 0);
    numbers->addWidget(m_overdueDays, row, 1);
    numbers->addWidget(addMessage(overdueKey, canvas), row, 2);
    ++row;
    m_block = new QCheckBox(QStringLiteral("No renewals or new lends while a reader has a late book"), canvas);
    m_block->setObjectName(blockKey);
    // The box spans the label and field columns, so its message still falls in the third column
    // with the others.
    numbers->addWidget(m_block, row, 0, 1, 2);
    numbers->addWidget(addMessage(blockKey, canvas), row, 2);
    column->addLayout(numbers);

    column->addWidget(heading(QStringLiteral("Closed weekdays"), canvas));
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(Theme::space::medium);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // Days run from 1 for Monday to 7 for Sunday, as QLocale::dayName counts them. The same number
    // is the key in m_weekdays and the value the policy holds for a closed weekday.
    for (int day = 1; day <= 7; ++day) {
        auto* box = new QCheckBox(english.dayName(day, QLocale::ShortFormat), canvas);
        box->setObjectName(QStringLiteral("weekday%1").arg(day));
        box->setAccessibleName(english.dayName(day));
        m_weekdays.insert(day, box);
        weekdays->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &LoanRulesScreen::updateDueLine);
    }
    weekdays->addStretch(1);
    column->addLayout(weekdays);
    column->addWidget(addMessage(weekdaysKey, canvas));

    column->addWidget(heading(QStringLiteral("Closed dates"), canvas));
    auto* dates = new QHBoxLayout;
    m_dates = new QListWidget(canvas);
    m_dates->setObjectName(datesKey);
    m_dates->setAccessibleName(QStringLiteral("Closed dates"));
    m_dates->setMinimumHeight(120);
    m_dates->setMaximumHeight(200);
    dates->addWidget(m_dates, 1);
    auto* dateButtons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add date"), canvas);
    add->setObjectName(QStringLiteral("addClosedDate"));
    Theme::style::setRole(*add, Theme::style::Role::primaryCompact);
    auto* remove = new QPushButton(QStringLiteral("Remove"), canvas);
    remove->setObjectName(QStringLiteral("removeClosedDate"));
    Theme::style::setRole(*remove, Theme::style::Role::neutral);
    dateButtons->addWidget(add);
    dateButtons->addWidget(remove);
    dateButtons->addStretch(1);
    dates->addLayout(dateButtons);
    column->addLayout(dates);
    column->addWidget(addMessage(datesKey, canvas));
    connect(add, &QPushButton::clicked, this, &LoanRulesScreen::openDatePicker);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Deleting an item also takes it out of its list. With no current row the pointer is null
        // and the delete does nothing.
        delete m_dates->currentItem();
        updateDueLine();
    });

    m_save = new QPushButton(QStringLiteral("Save"), canvas);
    m_save->setObjectName(QStringLiteral("saveButton"));
    Theme::style::setRole(*m_save, Theme::style::Role::primary);
    m_save->setMinimumHeight(Theme::size::actionButton);
    m_save->setEnabled(false);  // until the rules the library holds are shown
    connect(m_save, &QPushButton::clicked, this, &LoanRulesScreen::save);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(m_save);
    saveRow->addStretch(1);
    column->addLayout(saveRow);
    column->addStretch(1);

    // A first line reckoned from the default fields; showPolicy reckons it again once the rules
    // are in.
    updateDueLine();
    load();
}

// Makes the label for one field's message and files it under the field's key. The labels share one
// object name, so m_messages is what tells them apart.
QLabel* LoanRulesScreen::addMessage(const QString& key, QWidget* parent)
{
    auto* message = new QLabel(parent);
    message->setObjectName(QStringLiteral("fieldMessage"));
    message->setWordWrap(true);
    // Keeps any markup in a message from being rendered: it is shown as written.
    message->setTextFormat(Qt::PlainText);
    m_messages.insert(key, message);
    return message;
}

// Takes all it needs as arguments and reads no field, so it can be called without a screen.
QString LoanRulesScreen::dueLine(QDate today, int loanDays, const LibraryClosedDays& closed)
{
    return QStringLiteral("A lend made today is due on %1.").arg(longDay(dueDateOfLend(today, loanDays, closed)));
}

QString LoanRulesScreen::messageOf(const QString& key) const
{
    const QLabel* label = m_messages.value(key);
    // An unknown key finds a null label and reads as no message.
    return label ? label->text() : QString();
}

void LoanRulesScreen::setToday(QDate today)
{
    m_today = today;
    updateDueLine();
}

// Fetches the rules under the busy cover, which both outcomes have to hide again. Only success
// enables Save, so after a failed fetch the button cannot send the form's default values over the
// library's rules.
void LoanRulesScreen::load()
{
    context().busyOverlay().show();
    auto fetching = PolicyService(context().holders().settings()).fetch();
    m_calls.run(
        this, std::move(fetching),
        [this](const Policy& policy) {
            context().busyOverlay().hide();
            showPolicy(policy);
            m_loaded = true;
            m_save->setEnabled(true);
        },
        [this](const QString& message) {
            context().busyOverlay().hide();
            // The reason takes the place of the due line and stays there until a change in the
            // form reckons that line again.
            m_due->setText(message);
            CustomSnackbar(&context().messages()).showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
        });
}

// Fills the form from a policy, after the fetch and again after a save. Setting the fields fires
// their change signals, so the due line may be reckoned from a half-filled form on the way; the
// call at the end settles it.
void LoanRulesScreen::showPolicy(const Policy& policy)
{
    for (const NumberRule& rule : numberRules)
        m_numbers.value(QString::fromLatin1(rule.key))->setValue(policy.*rule.value);
    QStringList days;
    for (int day : policy.overdueNoticeDays)
        days.append(QString::number(day));
    // Written in the form policyFromFields reads back: the days 1, 7 and 14 become "1, 7, 14".
    m_overdueDays->setText(days.join(QStringLiteral(", ")));
    m_block->setChecked(policy.blockWhenOverdue);
    for (int day = 1; day <= 7; ++day)
        m_weekdays.value(day)->setChecked(
            std::find(policy.closedWeekdays.begin(), policy.closedWeekdays.end(), day) != policy.closedWeekdays.end());
    // addClosedDate only adds, so without this the dates of the policy shown before would stay in
    // the list.
    m_dates->clear();
    for (const QDate& day : policy.closedDates)
        addClosedDate(day);
    updateDueLine();
}

// Reads the closed days from the widgets. The due line and the policy to be saved both use this,
// so the day shown is reckoned from the same closed days that Save would send. The dates come from
// the items' data, not from their text.
LibraryClosedDays LoanRulesScreen::closedDays() const
{
    LibraryClosedDays closed;
    for (auto it = m_weekdays.begin(); it != m_weekdays.end(); ++it)
        if (it.value()->isChecked())
            closed.weekdays.append(it.key());
    for (int i = 0; i < m_dates->count(); ++i)
        closed.dates.append(m_dates->item(i)->data(Qt::UserRole).toDate());
    return closed;
}

void LoanRulesScreen::updateDueLine()
{
    if (m_numbers.isEmpty() || m_weekdays.size() < 7 || !m_dates)
        return;  // still being built
    const int loanDays = m_numbers.value(QString::fromLatin1(loanDaysRule.key))->value();
    m_due->setText(dueLine(m_today, loanDays, closedDays()));
}

// Keeps the list in date order with no doubles. With 1 May and 9 May held, 5 May stops at row 1
// and goes between them, 12 May runs to row 2 and is appended, and 9 May returns with nothing
// changed.
void LoanRulesScreen::addClosedDate(QDate day)
{
    if (!day.isValid())
        return;
    int at = 0;
    for (; at < m_dates->count(); ++at) {
        const QDate held = m_dates->item(at)->data(Qt::UserRole).toDate();
        if (held == day)
            return;  // each date once
        if (held > day)
            break;
    }
    auto* item = new QListWidgetItem(longDay(day));
    // The date itself is kept beside the text, so closedDays and the search above never have to
    // parse the long form.
    item->setData(Qt::UserRole, day);
    m_dates->insertItem(at, item);
    updateDueLine();
}

void LoanRulesScreen::openDatePicker()
{
    auto* dialog = new QuestionDialog(window(),
        {.width = qRound(Responsive(window()).scale(Theme::adminShell::dialogWidth)),
            .title = QStringLiteral("Add a closed date"),
            .description = QStringLiteral("Lends and held copies are not due on this day.")});
    dialog->setObjectName(QStringLiteral("closedDatePicker"));
    auto* calendar = new QCalendarWidget(dialog->panel());
    calendar->setObjectName(QStringLiteral("closedDateCalendar"));
    calendar->setSelectedDate(m_today);
    calendar->setGridVisible(false);
    dialog->body()->addWidget(calendar);
    // The dialog is made on the window, not on this screen, so this tie takes it away when the
    // screen is destroyed.
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    // With the screen as context the connection ends when the screen does. The calendar sits
    // inside the dialog, so it is still there when the dialog is accepted.
    connect(dialog, &QuestionDialog::accepted, this, [this, calendar] { addClosedDate(calendar->selectedDate()); });
    dialog->open();
}

// Gathers the whole form into a policy, or gives nothing when the reminder days cannot be read.
// Only their form is checked here: "-3" is a whole number and goes on to the service, which judges
// the ranges.
std::optional<Policy> LoanRulesScreen::policyFromFields()
{
    Policy policy;
    for (const NumberRule& rule : numberRules)
        policy.*rule.value = m_numbers.value(QString::fromLatin1(rule.key))->value();
    // The typed days are appended below, so the list is emptied first, whatever a new Policy
    // starts with.
    policy.overdueNoticeDays.clear();
    // Only parts with no characters at all are skipped: "1,,7" gives 1 and 7, while "1, ,7" is
    // refused because its middle part is a space. An empty field gives no reminder days.
    for (const QString& part : m_overdueDays->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int day = part.trimmed().toInt(&ok);
        if (!ok) {
            showMessages({{overdueKey, {QStringLiteral("Write whole numbers of days, separated by commas.")}}});
            return std::nullopt;
        }
        policy.overdueNoticeDays.push_back(day);
    }
    policy.blockWhenOverdue = m_block->isChecked();
    const LibraryClosedDays closed = closedDays();
    policy.closedWeekdays.assign(closed.weekdays.begin(), closed.weekdays.end());
    policy.closedDates.assign(closed.dates.begin(), closed.dates.end());
    return policy;
}

// Writes every label, not only those named in the map. A key that is missing there gives an empty
// text, so each call also clears the messages of the one before, and an empty map clears them all.
void LoanRulesScreen::showMessages(const QMap<QString, QStringList>& fields)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it)
        it.value()->setText(fields.value(it.key()).join(QLatin1Char(' ')));
}

namespace {

// What the save came to: the rules now held, or the service's messages per field.
struct SaveOutcome {
    // Empty after a refusal; the other two members then hold the answer.
    std::optional<Policy> saved;
    QMap<QString, QStringList> refusals;
    QString message;
};

// Turns a refusal into an ordinary result, because the messages per field would be lost in the
// failure callback of save, which takes a single text. Other exceptions are not caught here. The
// parameters are taken by value, so the coroutine holds its own while it waits and does not depend
// on the caller's objects.
QCoro::Task<SaveOutcome> saveRules(ServiceSettings settings, Json changes)
{
    try {
        auto saving = PolicyService(std::move(settings)).update(std::move(changes));
        Policy saved = co_await std::move(saving);
        co_return SaveOutcome{std::move(saved), {}, {}};
    } catch (const PolicyRefusal& refusal) {
        co_return SaveOutcome{std::nullopt, refusal.fields, QString::fromStdString(refusal.what())};
    }
}

}  // namespace

// Sends the form's rules and shows what came of it. Fields that cannot be read end it before the
// busy cover is shown, with the message already under the field.
void LoanRulesScreen::save()
{
    const std::optional<Policy> policy = policyFromFields();
    if (!policy)
        return;
    // Clears the messages of an earlier refusal, and only after the fields were read, since
    // policyFromFields may have just written one that must stay.
    showMessages({});
    context().busyOverlay().show();
    auto saving = saveRules(context().holders().settings(), policy->toJson());
    m_calls.run(
        this, std::move(saving),
        [this](const SaveOutcome& outcome) {
            context().busyOverlay().hide();
            if (outcome.saved) {
                // The form takes the rules as the service returned them, not as they were typed,
                // so it shows what is now held.
                showPolicy(*outcome.saved);
                CustomSnackbar(&context().messages())
                    .showSnackbar(QStringLiteral("Success!"), QStringLiteral("The loan rules were saved."));
                return;
            }
            // A refusal arrives here as a finished call with no saved policy. The fields are left
            // as typed, so they can be corrected and sent again.
            showMessages(outcome.refusals);
            CustomSnackbar(&context().messages())
                .showMaterial(QStringLiteral("Oh No!"), ContentType::failure, outcome.message);
        },
        [this](const QString& message) {
            // For failures other than a refusal: there are no messages per field, only this one
            // text.
            context().busyOverlay().hide();
            CustomSnackbar(&context().messages()).showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
        });
}
