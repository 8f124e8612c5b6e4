// An administrator adds an author, a category, a publisher, a book with its cover,
// a reader and a lend through the real window against the real library service,
// then edits the book and the lend.
#include "app/my_app.h"
#include "core/form/validation_messages.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "test_support.h"
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/pages/auth/login_page.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/support/busy_overlay.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A real 1 x 1 PNG.
const QByteArray coverPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

}  // namespace

// Drives the admin forms of a real MyApp window against a server process started for the test, in
// one long slot whose steps depend on each other. The ids of the saved author, category and
// publisher pick the book's options, and the book and the reader then feed the lend. Each step
// opens a form by its route, sets its controls, saves, waits for the list route and reads the
// stored record from the matching cubit's success state. The helpers reach the window through
// `app`, so it must be set before any of them runs.
class AdminFormsEndToEndTest : public QObject {
    Q_OBJECT

    MyApp* app = nullptr;

    // Null when the current inner screen is not an admin form. The screen is looked up on each
    // call, so the result follows navigation and should not be kept across a save.
    AdminFormScreen* form() const { return qobject_cast<AdminFormScreen*>(app->router().currentInnerScreen()); }
    // Dereferences form() unchecked, so call it only while a form is open, after openForm().
    FormControl* control(const char* name) const { return form()->form()->control(QString::fromLatin1(name)); }

    // Opens a form and waits for it (navigation is spaced).
    void openForm(const QString& path)
    {
        app->router().navigateTo(path);
        // The route does not have to change at once, so it is polled. Only then does form() refer
        // to the new screen rather than the one being left.
        QTRY_COMPARE_WITH_TIMEOUT(app->router().currentPath(), path, 5000);
        QVERIFY(form());
        // An edit screen is busy until its record has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!app->busyOverlay().isVisible(), 10000);
    }

    // Saves and waits until the list page is shown.
    void saveAndReturnTo(const QString& listPath)
    {
        // Works for create and edit alike, because both leave for a list path that differs from
        // the form's own. If the list never appears, the visible message cards become the failure
        // text.
        QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(app->router().currentPath() == listPath, qPrintable(cardTexts()), 15000);
    }

    // Opens a select, waits for its items from the service, and picks the ones that
    // start with one of `prefixes` (confirming with "OK" for a multiple select).
    void pick(const char* controlName, const QStringList& prefixes)
    {
        // Finds the select by its control's name among the form's child widgets. It stays null
        // when none matches, which the check below reports.
        CustomSearchField* select = nullptr;
        for (auto* field : form()->findChildren<CustomSearchField*>())
            if (field->control()->name() == QLatin1String(controlName))
                select = field;
        QVERIFY(select);
        select->openMenu();
        QTRY_VERIFY_WITH_TIMEOUT(!select->menu()->visibleItems().isEmpty(), 10000);
        // The visible items are read again for each prefix, and if several items start with it the
        // last one is clicked. A prefix without a match fails with the items that were on offer.
        for (const QString& prefix : prefixes) {
            QString match;
            for (const QString& item : select->menu()->visibleItems())
                if (item.startsWith(prefix))
                    match = item;
            QVERIFY2(!match.isEmpty(), qPrintable(prefix + " in " + select->menu()->visibleItems().join(", ")));
            select->menu()->clickItem(match);
        }
        // A menu without an OK button needs no confirmation, so the click on the item is the whole
        // choice.
        if (select->menu()->okButton())
            select->menu()->okButton()->click();
    }

    // What the message cards say (a failure's text).
    QString cardTexts() const
    {
        // Cards are recognised by the class name of the label's direct parent, so renaming that
        // class would leave this text empty. Hidden labels are skipped.
        QStringList texts;
        for (auto* label : app->findChildren<QLabel*>())
            if (label->isVisible() && label->parentWidget()
                && label->parentWidget()->inherits("AwesomeSnackbarContent"))
                texts.append(label->text());
        return texts.join(QStringLiteral(" | "));
    }

    // Returns a copy of the record, so a later save does not change it. std::get throws if the
    // cubit is in any state but Success, so call this after saveAndReturnTo().
    template <class Cubit> typename Cubit::Record saved() const
    {
        return std::get<typename Cubit::States::Success>(app->holders().get<Cubit>().state()).record;
    }

private Q_SLOTS:
    void administratorRecordsALend()
    {
        // Declared before the window so that it is destroyed after it: the server and the
        // temporary files outlive the client that uses them.
        sbtest::ServerProcess server;
        useEmptySessionStore();
        sbtest::Api api(server.port());
        QTemporaryDir files;

        ServiceSettings settings;
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.port()));
        MyApp window(settings);
        app = &window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.router().replaceWith(QStringLiteral("/auth/login"));
        auto* login = qobject_cast<LoginPage*>(window.router().currentScreen());
        QVERIFY(login);
        // Every text field not named "email" receives the password.
        for (auto* field : login->findChildren<CustomTextField*>())
            field->control()->setValue(QString::fromStdString(
                field->control()->name() == QLatin1String("email") ? sbtest::adminEmail : sbtest::adminPassword));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.router().currentPath(), QStringLiteral("/admin"), 15000);

        openForm(QStringLiteral("/admin/authors/create"));
        control("author_name")->setValue(QStringLiteral("Ursula Quill"));
        saveAndReturnTo(QStringLiteral("/admin/authors"));
        const int authorId = *saved<AdminAuthorCubit>().id;

        openForm(QStringLiteral("/admin/categories/create"));
        control("category_name")->setValue(QStringLiteral("Sea Stories"));
        saveAndReturnTo(QStringLiteral("/admin/categories"));
        const int categoryId = *saved<AdminCategoryCubit>().id;

        openForm(QStringLiteral("/admin/publishers/create"));
        control("publisher_name")->setValue(QStringLiteral("Tidewater Press"));
        saveAndReturnTo(QStringLiteral("/admin/publishers"));
        const int publisherId = *saved<AdminPublisherCubit>().id;

        openForm(QStringLiteral("/admin/books/create"));
        control("book_title")->setValue(QStringLiteral("Lantern Tides"));
        control("book_description")->setValue(QStringLiteral("A harbour at night."));
        control("book_quantity")->setValue(QStringLiteral("3"));
        control("book_published_at")->setValue(DateTime::localMidnight(QDate(2023, 5, 17)));
        // The dot and space end the id: with id 1, "1. " matches "1. Ursula Quill" but not an item
        // starting "12. ".
        pick("book_authors", {QString::number(authorId) + ". "});
        pick("book_categories", {QString::number(categoryId) + ". "});
        pick("book_publishers", {QString::number(publisherId) + ". "});
        QFile cover(files.filePath(QStringLiteral("lantern.png")));
        QVERIFY(cover.open(QIODevice::WriteOnly));
        cover.write(coverPng);
        // Closing flushes the bytes to disk. The form gets only a name and a path, so the file
        // must be complete before the save.
        cover.close();
        control("book_thumbnail")->setValue(PickedFiles{{QStringLiteral("lantern.png"), cover.fileName()}});
        // A mistyped check digit is refused on the field, and nothing is sent.
        control("book_isbn")->setValue(QStringLiteral("0-306-40615-3"));
        QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
        // Checked straight after the click, without polling, so validation has to finish within
        // the click. With 3 as check digit the weighted sum is 133, which 11 does not divide; with
        // 2 it is 132 = 12 x 11.
        QVERIFY(!control("book_isbn")->valid());
        QCOMPARE(validationMessage(*control("book_isbn"), QStringLiteral("ISBN")),
            QStringLiteral("The ISBN's check digit is wrong: check the number."));
        // Something that must not happen cannot be polled for, so a fixed pause gives a wrong
        // request time to show up in the route or the catalogue.
        QTest::qWait(300);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/admin/books/create"));
        for (const auto& listed : api.get("/api/books/search/Lantern").body["data"]["data"])
            QVERIFY(listed["title"].get<std::string>() != "Lantern Tides");
        // An ISBN-10 as typed is kept as its ISBN-13.
        control("book_isbn")->setValue(QStringLiteral("0-306-40615-2"));
        saveAndReturnTo(QStringLiteral("/admin/books"));
        const Book book = saved<AdminBookCubit>();
        QCOMPARE(book.title, std::optional<QString>(QStringLiteral("Lantern Tides")));
        // The ISBN-10 check digit is dropped and 978 put in front. The digits 978030640615,
        // weighted 1 and 3 in turn, sum to 93, so the new check digit is 7.
        QCOMPARE(book.isbn, std::optional<QString>(QStringLiteral("9780306406157")));
        // Both are optional and are dereferenced below.
        QVERIFY(book.slug && book.thumbnail);

        // The reader's catalogue has it, with the uploaded cover.
        const sbtest::Reply shown = api.get("/api/books/" + book.slug->toStdString());
        QCOMPARE(shown.status, 200);
        QCOMPARE(shown.body["data"]["publisher"]["name"].get<std::string>(), std::string("Tidewater Press"));
        // Only the path of the thumbnail's URL is used, as `api` already knows the server. The
        // bytes must come back unchanged.
        const sbtest::Reply picture = api.get(QUrl(*book.thumbnail).path().toStdString());
        QCOMPARE(picture.status, 200);
        QCOMPARE(QByteArray::fromStdString(picture.raw), coverPng);

        openForm(QStringLiteral("/admin/books/") + *book.slug);
        // Waits for the loaded title, so that the record's values are in the controls before one
        // is changed.
        QTRY_COMPARE_WITH_TIMEOUT(control("book_title")->text(), QStringLiteral("Lantern Tides"), 10000);
        QCOMPARE(control("book_isbn")->text(), QStringLiteral("9780306406157"));
        control("book_title")->setValue(QStringLiteral("Lantern Tides, Revised"));
        saveAndReturnTo(QStringLiteral("/admin/books"));
        QCOMPARE(saved<AdminBookCubit>().title, std::optional<QString>(QStringLiteral("Lantern Tides, Revised")));
        QCOMPARE(saved<AdminBookCubit>().isbn, std::optional<QString>(QStringLiteral("9780306406157")));
        // The catalogue finds it by the number in either form.
        const sbtest::Reply found = api.get("/api/books/search/0-306-40615-2");
        QCOMPARE(found.status, 200);
        QCOMPARE(found.body["data"]["data"].size(), std::size_t(1));
        QCOMPARE(found.body["data"]["data"][0]["isbn"].get<std::string>(), std::string("9780306406157"));
        // No new cover was picked in the edit, so the thumbnail must equal the one copied before
        // it.
        QCOMPARE(saved<AdminBookCubit>().thumbnail, book.thumbnail);

        openForm(QStringLiteral("/admin/users/create"));
        control("name")->setValue(QStringLiteral("rita reader"));
        control("email")->setValue(QStringLiteral("rita@example.org"));
        control("address")->setValue(QStringLiteral("1 Library Lane"));
        control("password")->setValue(QStringLiteral("correct-horse-9"));
        control("password_confirmation")->setValue(QStringLiteral("correct-horse-9"));
        // The menu shows "User", while the saved role's name is "user".
        pick("role", {QStringLiteral("2. User")});
        saveAndReturnTo(QStringLiteral("/admin/users"));
        const User reader = saved<AdminUserCubit>();
        QCOMPARE(reader.role->name, std::optional<QString>(QStringLiteral("user")));

        openForm(QStringLiteral("/admin/lends/create"));
        control("start_date")->setValue(DateTime::localMidnight(QDate(2024, 3, 1)));
        control("finish_date")->setValue(DateTime::localMidnight(QDate(2024, 3, 8)));
        pick("user_id", {QString::number(*reader.id) + ". rita reader"});  // names as written
        // The book's option must already carry the title from the edit above.
        pick("book_id", {QString::number(*book.id) + ". Lantern Tides, Revised"});
        pick("returned", {QStringLiteral("No")});
        saveAndReturnTo(QStringLiteral("/admin/lends"));
        const Lend lend = saved<AdminLendCubit>();
        QCOMPARE(lend.returned, std::optional<bool>(false));

        openForm(QStringLiteral("/admin/lends/") + QString::number(*lend.id));
        // A loaded select shows the same "id. name" text as its menu item.
        QTRY_COMPARE_WITH_TIMEOUT(
            control("user_id")->text(), QString::number(*reader.id) + QStringLiteral(". rita reader"), 10000);
        // Sets the option's text directly, without the menu; it must be saved as true.
        control("returned")->setValue(QStringLiteral("Yes"));
        saveAndReturnTo(QStringLiteral("/admin/lends"));
        QCOMPARE(saved<AdminLendCubit>().returned, std::optional<bool>(true));
        QCOMPARE(saved<AdminLendCubit>().user->id, reader.id);
        // `window` is a local about to be destroyed, so the pointer is cleared first.
        app = nullptr;
    }
};

QTEST_MAIN(AdminFormsEndToEndTest)
#include "tst_admin_forms_end_to_end.moc"
