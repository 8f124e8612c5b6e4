// The four field components bound to real controls, driven like a user would.
#include "core/form/custom_form_control.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_file_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/custom_text_field.h"

#include <QCalendarWidget>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

namespace {

// Plays a slow loader: the coroutine suspends on a timer and delivers the items from the event
// loop. The list is taken by value because the coroutine is still running after the caller's
// temporary list is gone.
QCoro::Task<QStringList> delayedItems(QStringList items, int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_return items;
}

// The unreachable co_return is what makes this function a coroutine. Without it the exception
// would leave the call itself; with it the exception is kept in the task and rethrown to whoever
// awaits it.
QCoro::Task<QStringList> failingItems(QString text)
{
    throw std::runtime_error(text.toStdString());
    co_return QStringList{};
}

}  // namespace

// Each test builds a FormGroup from catalogue entries, binds a field to one of its controls by
// controlName, and drives the field's widgets. The checks then look at both ends: what the field
// shows and what value and touched state the control holds.
class FieldWidgetsTest : public QObject {
    Q_OBJECT

    CustomFormControl catalogue;

private Q_SLOTS:
    void textFieldShowsMessagesOnlyOnceTouched()
    {
        FormGroup form({catalogue.password()});
        CustomTextField field(
            form, {.label = QStringLiteral("Password"), .controlName = QStringLiteral("password"), .obscure = true});
        field.show();
        // Three characters are too few, yet no message may appear while the control is untouched.
        QTest::keyClicks(field.editor(), QStringLiteral("abc"));
        QCOMPARE(field.message(), QString());
        field.control()->markAsTouched();
        QCOMPARE(field.message(), QStringLiteral("Password must be at least 8 characters long"));
        QVERIFY(field.frame()->errorLook());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        // The text is now "abcdefgh", exactly the minimum of 8 characters, so the message goes
        // away although the control stays touched.
        QTest::keyClicks(field.editor(), QStringLiteral("defgh"));
        QCOMPARE(field.message(), QString());
    }

    void twoFieldsOfOneControlStayInStep()
    {
        // The entry is fetched once and put into both groups, so both fields are bound to the same
        // control.
        const FormEntry email = catalogue.email();
        FormGroup a({email});
        FormGroup b({email});
        CustomTextField first(a, {.label = QStringLiteral("Email"), .controlName = QStringLiteral("email")});
        CustomTextField second(b, {.label = QStringLiteral("Email"), .controlName = QStringLiteral("email")});
        QTest::keyClicks(first.editor(), QStringLiteral("ann@x.io"));
        QCOMPARE(second.lineEdit()->text(), QStringLiteral("ann@x.io"));
        // Resetting through the second group must also empty the field that was bound through the
        // first.
        b.reset();
        QCOMPARE(first.lineEdit()->text(), QString());
    }

    void searchFieldLoadsOnEveryOpeningAndNarrows()
    {
        FormGroup form({catalogue.bookPublishers()});
        int loads = 0;
        CustomSearchField field(form,
            {.label = QStringLiteral("Publisher"),
                .controlName = QStringLiteral("book_publishers"),
                .hint = QStringLiteral("Select Publishers"),
                .loader = [&](QString) {
                    // Counts calls of the loader, not finished loads, so the count rises as soon
                    // as the menu asks for items.
                    ++loads;
                    return delayedItems({"1. Ace", "2. Tor", "12. Baen"}, 50);
                }});
        field.show();
        field.openMenu();
        SearchMenu* menu = field.menu();
        // The 50 ms load is still pending, as the event loop has not run since openMenu(); the
        // items can only arrive during the QTRY_COMPARE below.
        QVERIFY(menu->progress()->isVisible());
        QTRY_COMPARE(menu->visibleItems(), (QStringList{"1. Ace", "2. Tor", "12. Baen"}));
        QVERIFY(!menu->progress()->isVisible());
        // The filter ignores case and matches anywhere in the text: "A" finds "1. Ace" and the "a"
        // in "12. Baen", but nothing in "2. Tor".
        QTest::keyClicks(menu->searchBox(), QStringLiteral("A"));
        QCOMPARE(menu->visibleItems(), (QStringList{"1. Ace", "12. Baen"}));
        // These keys are added to the earlier one, so the filter is now "Azz" and matches no item.
        QTest::keyClicks(menu->searchBox(), QStringLiteral("zz"));
        QVERIFY(menu->visibleItems().isEmpty());
        QCOMPARE(menu->status()->text(), QStringLiteral("No data found"));
        // Narrowing works on the items already loaded; typing does not call the loader again.
        QCOMPARE(loads, 1);
        QVERIFY(menu->maximumHeight() <= 250);

        // The filter must be emptied first, as "Azz" hides the item that is clicked next.
        menu->searchBox()->clear();
        // In a field with single selection, one click stores the value, marks the control as
        // touched and closes the menu, with no OK needed.
        menu->clickItem(QStringLiteral("12. Baen"));
        QVERIFY(!menu->isVisible());
        QCOMPARE(field.control()->text(), QStringLiteral("12. Baen"));
        QVERIFY(field.control()->touched());

        field.openMenu();
        // A new opening loads again instead of reusing the earlier items. Escape then closes the
        // menu while this second load is still pending.
        QCOMPARE(loads, 2);
        QTest::keyClick(menu->searchBox(), Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
    }

    void multipleSelectionCommitsWithOk()
    {
        FormGroup form({catalogue.bookAuthors()});
        CustomSearchField field(form,
            {.label = QStringLiteral("Authors"),
                .controlName = QStringLiteral("book_authors"),
                .hint = QStringLiteral("Select Authors"),
                .loader =
                    [](QString) {
                        return delayedItems({"1. Le Guin", "2. Herbert", "3. Banks"}, 1);
                    },
                .single = false});
        field.show();
        // A value set before opening must appear as already selected, so that later clicks add to
        // it or remove from it.
        field.control()->setValue(QStringList{"3. Banks"});
        field.openMenu();
        SearchMenu* menu = field.menu();
        QTRY_COMPARE(menu->visibleItems().size(), 3);
        // With single set to false a click only toggles the item; the menu stays open, and the
        // control gets its new value through OK.
        menu->clickItem(QStringLiteral("1. Le Guin"));
        QVERIFY(menu->isVisible());
        QTest::mouseClick(menu->okButton(), Qt::LeftButton);
        // The order is that of selection, not of the menu: "3. Banks" was there before, so it
        // stays ahead of the newly added "1. Le Guin".
        QCOMPARE(std::get<QStringList>(field.control()->value()), (QStringList{"3. Banks", "1. Le Guin"}));

        field.openMenu();
        QTRY_COMPARE(menu->visibleItems().size(), 3);
        // Both items are selected from the previous round, so these clicks remove them.
        menu->clickItem(QStringLiteral("3. Banks"));
        menu->clickItem(QStringLiteral("1. Le Guin"));
        QTest::mouseClick(menu->okButton(), Qt::LeftButton);
        // Removing everything leaves an empty list as the value, and the control accepts it as
        // valid.
        QCOMPARE(std::get<QStringList>(field.control()->value()), QStringList{});
        QVERIFY(field.control()->valid());
    }

    void aClickOnAnItemTogglesItOnce_data()
    {
        QTest::addColumn<bool>("onTheBox");
        QTest::newRow("tick box") << true;
        QTest::newRow("text") << false;
    }
    // Qt's item delegate can flip a checkable item by itself when the click lands on its tick box.
    // If the menu then toggled the item once more for the same click, the two changes would cancel
    // out, so the box and the text are tested separately.
    void aClickOnAnItemTogglesItOnce()
    {
        QFETCH(bool, onTheBox);
        FormGroup form({catalogue.bookAuthors()});
        CustomSearchField field(form,
            {.label = QStringLiteral("Authors"),
                .controlName = QStringLiteral("book_authors"),
                .loader =
                    [](QString) {
                        return delayedItems({"1. Le Guin", "2. Herbert"}, 1);
                    },
                .single = false});
        field.show();
        field.openMenu();
        SearchMenu* menu = field.menu();
        QTRY_COMPARE(menu->visibleItems().size(), 2);
        // The row's position is only dependable once the menu is really on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QListWidget* list = menu->list();
        QListWidgetItem* item = list->item(1);
        const QRect row = list->visualItemRect(item);
        // The style computes the tick box position from an option that describes the row, so the
        // option is filled in here by hand. Without HasCheckIndicator among the features, the
        // style would reserve no room for a box.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = row;
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // Guards the computation above: a point outside the row would make the clicks below
        // meaningless.
        QVERIFY(row.contains(box.center()));
        // The other target is 10 pixels in from the right end of the row, away from the tick box
        // at its start.
        const QPoint at = onTheBox ? box.center() : QPoint(row.right() - 10, row.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(item->checkState(), Qt::Checked);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(item->checkState(), Qt::Unchecked);
        // The third click leaves the item checked again, after checked and unchecked, so OK has
        // exactly one author to store.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(menu->okButton(), Qt::LeftButton);
        QCOMPARE(std::get<QStringList>(field.control()->value()), QStringList{"2. Herbert"});
    }

    void searchFieldShowsTheLoadersFailure_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with text") << "Not found"
                                   << "Not found";
        // An exception with an empty text must still tell the user something, so a general message
        // takes its place.
        QTest::newRow("without text") << ""
                                      << "Unknown Error";
    }

    void searchFieldShowsTheLoadersFailure()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        FormGroup form({catalogue.bookPublishers()});
        CustomSearchField field(form,
            {.label = QStringLiteral("Publisher"),
                .controlName = QStringLiteral("book_publishers"),
                .loader = [failure](QString) { return failingItems(failure); }});
        field.show();
        field.openMenu();
        // The text travels from failingItems() as the exception's message into the menu's status
        // label. The wait allows for a failure that is reported only after openMenu() has
        // returned.
        QTRY_COMPARE(field.menu()->status()->text(), shown);
    }

    void fileFieldKeepsOnlyTheNewest()
    {
        FormGroup form({catalogue.bookThumbnail()});
        int picks = 0;
        CustomFileField field(form,
            {.label = QStringLiteral("Thumbnail"),
                .controlName = QStringLiteral("book_thumbnail"),
                .picker = [&](QWidget*) -> std::optional<PickedFile> {
                    // The number of the call decides the result: the first gives cover1.png, the
                    // second cover2.png, and the third acts like a user who cancels.
                    ++picks;
                    if (picks == 3)
                        return std::nullopt;  // cancelled
                    return PickedFile{
                        QStringLiteral("cover%1.png").arg(picks), QStringLiteral("/tmp/cover%1.png").arg(picks)};
                }});
        QCOMPARE(field.body()->text(), QStringLiteral("Pick Image"));
        QTest::mouseClick(field.body(), Qt::LeftButton);
        QTest::mouseClick(field.body(), Qt::LeftButton);
        // The second pick replaces the first instead of joining it, so the list holds one file.
        const auto files = std::get<PickedFiles>(field.control()->value());
        QCOMPARE(files.size(), size_t(1));
        QCOMPARE(files[0].name, QStringLiteral("cover2.png"));
        QCOMPARE(field.body()->text(), QStringLiteral("cover2.png"));
        QVERIFY(field.control()->touched());
        // This third pick returns no file, and a cancelled choice must leave the earlier file in
        // place.
        QTest::mouseClick(field.body(), Qt::LeftButton);
        QCOMPARE(std::get<PickedFiles>(field.control()->value())[0].name, QStringLiteral("cover2.png"));
    }

    void dateFieldPicksClearsAndLimits()
    {
        FormGroup form({catalogue.bookPublishedAt()});
        CustomDateField field(
            form, {.label = QStringLiteral("Published At"), .controlName = QStringLiteral("book_published_at")});
        field.show();
        QVERIFY(!field.clearButton()->isVisible());
        field.openPicker();
        QCalendarWidget* calendar = field.picker()->calendar();
        // With no limits given in the options, the calendar covers 1900 to 2100.
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // Sends the calendar's own signal in place of a mouse click, which avoids having to locate
        // the day's cell on screen.
        Q_EMIT calendar->clicked(QDate(2023, 5, 17));
        QVERIFY(!field.picker()->isVisible());
        // The same date has two forms: the field shows only the day, with slashes, while the
        // control holds a full date and time set to midnight.
        QCOMPARE(field.display()->text(), QStringLiteral("2023/05/17"));
        QCOMPARE(std::get<DateTime>(field.control()->value()).toText(), QStringLiteral("2023-05-17 00:00:00.000"));
        QVERIFY(field.control()->touched());
        QVERIFY(field.clearButton()->isVisible());
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        // Clearing leaves the control without a value, not with some default date. As picking has
        // already touched the control, the message about the empty field shows at once.
        QVERIFY(isAbsent(field.control()->value()));
        QCOMPARE(field.message(), QStringLiteral("Published at cannot be empty"));

        // A second field on the same control, now with its own earliest day, which replaces 1900
        // as the calendar's lower limit.
        CustomDateField borrow(form,
            {.label = QStringLiteral("Published At"),
                .controlName = QStringLiteral("book_published_at"),
                .earliest = DateTime::localMidnight(QDate(2024, 3, 1))});
        borrow.show();
        borrow.openPicker();
        QCOMPARE(borrow.picker()->calendar()->minimumDate(), QDate(2024, 3, 1));
        QTest::keyClick(borrow.picker(), Qt::Key_Escape);
        QVERIFY(!borrow.picker()->isVisible());
    }

    // The picker speaks the user's language (month names, first day of the week); the
    // field's own text is a fixed numeric form.
    void datePickerFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QString>("march");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << int(Qt::Monday)
                                << QString::fromUtf8("M\u00e4rz");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << int(Qt::Sunday)
                                    << QStringLiteral("March");
    }
    void datePickerFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        // Must come before the field is created, since widgets take the default locale when they
        // are constructed.
        QLocale::setDefault(locale);
        // A failing check returns from the function early; the guard still restores the locale, so
        // later tests do not run in German.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        FormGroup form({catalogue.bookPublishedAt()});
        CustomDateField field(
            form, {.label = QStringLiteral("Published At"), .controlName = QStringLiteral("book_published_at")});
        // Fixes the month the calendar opens on, so the month button has a known name to compare:
        // "März" or "March".
        field.control()->setValue(DateTime::localMidnight(QDate(2021, 3, 1)));
        field.show();
        field.openPicker();
        QCalendarWidget* calendar = field.picker()->calendar();
        QTEST(int(calendar->firstDayOfWeek()), "firstDay");
        // The button is an inner part of QCalendarWidget, reachable only by its object name, so
        // the result is checked for null before use.
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QTEST(month->text(), "march");
        // The field's text is the same in both rows, whatever the locale.
        QCOMPARE(field.display()->text(), QStringLiteral("2021/03/01"));
        field.picker()->hide();
    }

    void dateFieldCalendarIconOpensThePicker()
    {
        FormGroup form({catalogue.bookPublishedAt()});
        CustomDateField field(
            form, {.label = QStringLiteral("Published At"), .controlName = QStringLiteral("book_published_at")});
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QVERIFY(field.calendarButton()->isVisible());
        QTest::mouseClick(field.calendarButton(), Qt::LeftButton);
        QTRY_VERIFY(field.picker()->isVisible());
        // With no value in the control, the calendar starts on today's date.
        QCOMPARE(field.picker()->calendar()->selectedDate(), QDate::currentDate());
        QTest::keyClick(field.picker(), Qt::Key_Escape);
        QVERIFY(!field.picker()->isVisible());
        // Opening the picker and leaving it without a choice is enough to count as touched.
        QVERIFY(field.control()->touched());
    }
};

// Supplies a main() that creates the application object widgets need and runs the private slots as
// tests. The class is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(FieldWidgetsTest)
#include "tst_field_widgets.moc"
