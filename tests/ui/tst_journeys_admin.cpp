// Journeys of an administrator: editing one record after another, Back and Add,
// the service going away and coming back in between.
#include "core/form/form_group.h"
#include "database/shared_key_value.h"
#include "journey.h"
#include "task_helpers.h"
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/custom_button.h"
#include "ui/widgets/titlebar/window_buttons.h"

#include <QPushButton>
#include <QTest>

using journey::Journey;

namespace {

// One kind of record as the administration area shows it.
struct Kind {
    QString sidebar;  // the sidebar item
    QString listPath;
    QString control;  // a form control the loaded record fills
    std::string servicePath;  // where the service shows one record
    std::string pointer;  // the part of that reply that must stay the record's own
};

Kind kind(const QString& name)
{
    if (name == QLatin1String("book"))
        return {"Books", "/admin/books", "book_title", "/api/admin/books/", "/data/title"};
    if (name == QLatin1String("category"))
        return {"Categories", "/admin/categories", "category_name", "/api/admin/categories/", "/data/name"};
    if (name == QLatin1String("author"))
        return {"Authors", "/admin/authors", "author_name", "/api/admin/authors/", "/data/name"};
    if (name == QLatin1String("publisher"))
        return {"Publishers", "/admin/publishers", "publisher_name", "/api/admin/publishers/", "/data/name"};
    if (name == QLatin1String("user"))
        return {"Users", "/admin/users", "name", "/api/admin/users/", "/data/name"};
    return {"Lends", "/admin/lends", "user_id", "/api/admin/lends/", "/data/user/id"};
}

// Two lends for the lends table (the demo library has none).
void lendTwoBooks(const Journey& trip)
{
    const sbtest::Api api = trip.api();
    const std::string reader = api.login(sbtest::readerEmail, sbtest::readerPassword);
    const sbtest::Reply books = api.get("/api/books?page=1&limit=2");
    for (const auto& book : books.body["data"]["data"]) {
        const sbtest::Json body = {{"id", nullptr}, {"start_date", sbtest::dateFromToday(0)},
            {"finish_date", sbtest::dateFromToday(7)}, {"returned", nullptr}, {"book", nullptr}, {"user", nullptr}};
        api.post("/api/lends/" + book["slug"].get<std::string>(), body, reader);
    }
}

// The key (slug or id) that names the record of a row in paths.
QString keyOfRow(const Journey& trip, int row)
{
    AdminListPage* page = trip.listPage();
    if (!page || !QTest::qWaitFor([&] { return page->table()->rowCount() > row; }, 10000))
        return {};
    return page->table()->handle().rowAt(row)->key().toString();
}

// Signs in as the administrator and opens the kind's list from the sidebar.
bool openListAsAdmin(Journey& trip, const QString& kindName)
{
    if (kindName == QLatin1String("lend"))
        lendTwoBooks(trip);
    const Kind k = kind(kindName);
    return trip.signInAsAdmin() && trip.clickSidebar(k.sidebar) && trip.waitForPath(k.listPath);
}

AdminFormScreen* form(const Journey& trip)
{
    return qobject_cast<AdminFormScreen*>(trip.screen());
}

}  // namespace

class AdminJourneysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Edit A and save; the service stops; Edit B fails to load; the service comes
    // back: Save sends nothing until B itself has loaded, and B keeps its own data.
    void anEditFormHoldsOnlyItsOwnRecord_data()
    {
        QTest::addColumn<QString>("kindName");
        for (const char* name : {"book", "category", "author", "publisher", "user", "lend"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void anEditFormHoldsOnlyItsOwnRecord()
    {
        QFETCH(QString, kindName);
        const Kind k = kind(kindName);
        Journey trip;
        QVERIFY(openListAsAdmin(trip, kindName));
        const QString keyA = keyOfRow(trip, 0);
        const QString keyB = keyOfRow(trip, 1);
        QVERIFY(!keyA.isEmpty() && !keyB.isEmpty());
        const std::string token = trip.adminToken();
        const auto recordB = [&] {
            return trip.api()
                .get(k.servicePath + keyB.toStdString(), token)
                .body.value(sbtest::Json::json_pointer(k.pointer), sbtest::Json());
        };
        const sbtest::Json before = recordB();
        QVERIFY(!before.is_null());

        // Edit A and save it unchanged.
        QVERIFY(trip.pressRowButton(keyA, QStringLiteral("Edit")));
        QVERIFY(trip.waitForPath(k.listPath + QLatin1Char('/') + keyA));
        QVERIFY(QTest::qWaitFor([&] { return !trip.fieldText(k.control).isEmpty(); }, 10000));
        const QString valueA = trip.fieldText(k.control);
        QVERIFY(trip.click(QStringLiteral("Save")));
        QVERIFY(trip.waitForPath(k.listPath, 15000));
        QVERIFY(trip.waitUntilIdle());
        QCOMPARE(keyOfRow(trip, 1), keyB);  // the list is back before the service goes
        trip.closeCards();

        // The service stops; Edit B cannot load.
        trip.stopService();
        QVERIFY(trip.pressRowButton(keyB, QStringLiteral("Edit")));
        QVERIFY(trip.waitForPath(k.listPath + QLatin1Char('/') + keyB));
        QVERIFY(trip.waitUntilIdle());
        QVERIFY(QTest::qWaitFor([&] { return form(trip) && form(trip)->loadFailurePanel()->isVisible(); }, 10000));
        QVERIFY2(!trip.cards().isEmpty(), "the failure is shown");
        QCOMPARE(trip.fieldText(k.control), QString());
        QVERIFY(!form(trip)->saveButton()->isVisible() || !form(trip)->saveButton()->isEnabled());

        // The service is back. Save still sends nothing: B has not loaded.
        trip.startService();
        QTest::mouseClick(form(trip)->saveButton(), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(trip.path(), k.listPath + QLatin1Char('/') + keyB);
        QVERIFY(recordB() == before);

        // "Try again" loads B itself; saving it keeps B's own data.
        trip.closeCards();
        QVERIFY(trip.click(QStringLiteral("Try again")));
        QVERIFY(QTest::qWaitFor([&] { return !trip.fieldText(k.control).isEmpty(); }, 10000));
        QVERIFY(trip.waitUntilIdle());
        QVERIFY(trip.fieldText(k.control) != valueA || kindName == QLatin1String("lend"));
        QVERIFY(trip.click(QStringLiteral("Save")));
        QVERIFY(trip.waitForPath(k.listPath, 15000));
        QVERIFY(recordB() == before);
    }

    // Whatever was loaded or typed on one form, the next form opens empty: the Add
    // screens after an Edit, and the public registration after signing out.
    void formsOpenEmptyAfterOtherVisits_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QString>("addButton");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("book") << "book"
                              << "Add Books"
                              << QStringList{"book_title", "book_description", "book_quantity", "book_published_at",
                                     "book_authors", "book_categories", "book_publishers"};
        QTest::newRow("category") << "category"
                                  << "Add Category" << QStringList{"category_name"};
        QTest::newRow("author") << "author"
                                << "Add Author" << QStringList{"author_name"};
        QTest::newRow("publisher") << "publisher"
                                   << "Add Publisher" << QStringList{"publisher_name"};
        QTest::newRow("user") << "user"
                              << "Add User"
                              << QStringList{"name", "email", "address", "role", "password", "password_confirmation"};
        QTest::newRow("lend") << "lend"
                              << "Add Lend"
                              << QStringList{"start_date", "finish_date", "user_id", "book_id", "returned"};
    }

    void formsOpenEmptyAfterOtherVisits()
    {
        QFETCH(QString, kindName);
        QFETCH(QString, addButton);
        QFETCH(QStringList, controls);
        const Kind k = kind(kindName);
        Journey trip;
        QVERIFY(openListAsAdmin(trip, kindName));
        const QString key = keyOfRow(trip, 0);
        QVERIFY(trip.pressRowButton(key, QStringLiteral("Edit")));
        QVERIFY(QTest::qWaitFor([&] { return !trip.fieldText(k.control).isEmpty(); }, 10000));
        QVERIFY(trip.waitUntilIdle());
        if (kindName == QLatin1String("user")) {
            QVERIFY(trip.type(QStringLiteral("password"), QStringLiteral("typed-secret-1")));
            QVERIFY(trip.type(QStringLiteral("password_confirmation"), QStringLiteral("typed-secret-2")));
        }

        QVERIFY(trip.click(QStringLiteral("Back")));
        if (kindName == QLatin1String("user"))
            QVERIFY(trip.click(QStringLiteral("Yes")));  // the typed passwords are let go
        QVERIFY(trip.waitForPath(k.listPath));
        QVERIFY(trip.click(addButton));
        QVERIFY(trip.waitForPath(k.listPath + QStringLiteral("/create")));
        QVERIFY(form(trip));
        for (const QString& control : controls)
            QVERIFY2(form(trip)->form()->control(control)->text().isEmpty(), qPrintable(control));
        for (const auto& [name, control] : form(trip)->form()->entries())
            QVERIFY2(!control->touched(), qPrintable(name));

        // Signing out and registering: nobody's name, address or password is there.
        QVERIFY(trip.signOut());
        QVERIFY(trip.click(QStringLiteral("Register")));
        QVERIFY(trip.waitForPath(QStringLiteral("/auth/register")));
        for (const QString& control : {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("password"),
                 QStringLiteral("password_confirmation"), QStringLiteral("address")})
            QVERIFY2(trip.fieldText(control).isEmpty(), qPrintable(control));
    }

    // Edit, then Back and Add while the edited record is still on its way: the Add
    // form does not take it when it arrives.
    void addAfterEditIgnoresTheLateRecord_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QString>("addButton");
        QTest::newRow("user") << "user"
                              << "Add User";
        QTest::newRow("lend") << "lend"
                              << "Add Lend";
    }

    void addAfterEditIgnoresTheLateRecord()
    {
        QFETCH(QString, kindName);
        QFETCH(QString, addButton);
        const Kind k = kind(kindName);
        Journey trip;
        QVERIFY(openListAsAdmin(trip, kindName));
        const QString key = keyOfRow(trip, 0);
        trip.closeCards();

        trip.service().pause();
        QVERIFY(trip.pressRowButton(key, QStringLiteral("Edit")));
        QVERIFY(trip.waitForPath(k.listPath + QLatin1Char('/') + key));
        QVERIFY(trip.click(QStringLiteral("Back")));
        QVERIFY(trip.waitForPath(k.listPath));
        QVERIFY(trip.click(addButton));
        QVERIFY(trip.waitForPath(k.listPath + QStringLiteral("/create")));
        trip.service().resume();

        // The list and the record the Edit asked for arrive now.
        QTest::qWait(1500);
        QVERIFY(form(trip));
        QCOMPARE(trip.fieldText(k.control), QString());
        QVERIFY2(trip.cards().isEmpty(), qPrintable(trip.cards().join('\n')));
    }

    // A session that ends under a changed form: Save leads to the sign-in screen, which
    // says why, and after signing in the form is back with what was typed, not with the
    // service's old record; leaving it then still asks first.
    void typedValuesOutliveAnEndedSession()
    {
        Journey trip;
        QVERIFY(openListAsAdmin(trip, QStringLiteral("book")));
        const QString key = keyOfRow(trip, 0);
        QVERIFY(trip.pressRowButton(key, QStringLiteral("Edit")));
        const QString editPath = QStringLiteral("/admin/books/") + key;
        QVERIFY(trip.waitForPath(editPath));
        QVERIFY(QTest::qWaitFor([&] { return !trip.fieldText(QStringLiteral("book_title")).isEmpty(); }, 10000));
        QVERIFY(trip.waitUntilIdle());
        const QString typed = QStringLiteral("A title typed before the session ended");
        QVERIFY(trip.type(QStringLiteral("book_title"), typed));

        // The service ends the session (as a sign-out on another desk would).
        const std::optional<QString> token = awaitTask(SharedKeyValue().getToken());
        QVERIFY(token);
        QCOMPARE(trip.api().post("/api/auth/logout", Json::object(), token->toStdString()).status, 200);
        QVERIFY(trip.click(QStringLiteral("Save")));
        QVERIFY(trip.waitForPath(QStringLiteral("/auth/login")));
        QVERIFY(trip.waitForCard(QStringLiteral("Your session ended; sign in to save your changes")));

        QVERIFY(trip.signInAsAdmin());
        QVERIFY(trip.waitForPath(editPath));
        QVERIFY(trip.waitUntilIdle());
        QTRY_COMPARE(trip.fieldText(QStringLiteral("book_title")), typed);

        QVERIFY(trip.click(QStringLiteral("Back")));
        QVERIFY(trip.click(QStringLiteral("Cancel")));
        QTest::qWait(600);
        QCOMPARE(trip.path(), editPath);
        QCOMPARE(trip.fieldText(QStringLiteral("book_title")), typed);
    }

    // A card the screen has since contradicted goes: "Wrong Credentials" once signing in
    // succeeds (not back when "Success" fades), "Hooray!" once the next save is refused.
    void outcomesReplaceTheCardsTheyContradict()
    {
        Journey trip;
        trip.app().messages().setDisplayTime(std::chrono::milliseconds(300));
        QVERIFY(trip.chooseFromAccountMenu(QStringLiteral("Sign In")));
        QVERIFY(trip.waitForPath(QStringLiteral("/auth/login")));
        QVERIFY(trip.type(QStringLiteral("email"), QString::fromStdString(sbtest::adminEmail)));
        QVERIFY(trip.type(QStringLiteral("password"), QStringLiteral("not-the-password")));
        QVERIFY(trip.click(QStringLiteral("Sign In")));
        QVERIFY(trip.waitForCard(QStringLiteral("Wrong Credentials")));
        QVERIFY(trip.signInAsAdmin());
        QTest::qWait(1200);  // "Success" has left by itself
        QCOMPARE(trip.cards().filter(QStringLiteral("Wrong Credentials")), QStringList());

        const Kind k = kind(QStringLiteral("category"));
        QVERIFY(trip.clickSidebar(k.sidebar) && trip.waitForPath(k.listPath));
        trip.app().messages().setDisplayTime(std::chrono::milliseconds(20000));
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(trip.click(QStringLiteral("Add Category")));
            QVERIFY(trip.waitForPath(k.listPath + QStringLiteral("/create")));
            QVERIFY(trip.type(k.control, QStringLiteral("Night Stories")));
            QVERIFY(trip.click(QStringLiteral("Save")));
            QVERIFY(trip.waitUntilIdle());
            if (attempt == 0)
                QVERIFY(trip.waitForPath(k.listPath) && trip.waitForCard(QStringLiteral("Hooray!")));
        }
        QVERIFY(trip.waitForCard(QStringLiteral("Oh No!")));
        QCOMPARE(trip.cards().filter(QStringLiteral("Hooray!")), QStringList());
    }

    // Right after signing in, the administrator sees the books list under the
    // highlighted "Books", not an empty shell.
    void administratorLandsOnTheBooksList()
    {
        Journey trip;
        QVERIFY(trip.signInAsAdmin());
        QVERIFY(QTest::qWaitFor([&] { return trip.listPage() != nullptr; }, 5000));
        QCOMPARE(trip.listPage()->definition().addLabel, QStringLiteral("Add Books"));
        QVERIFY(QTest::qWaitFor([&] { return trip.listPage()->table()->rowCount() > 0; }, 10000));
    }

    // A library that stops answering never holds the desk. During a save the window's
    // close button and the quit key still answer (and ask first), "Cancel" comes after a
    // few seconds, and the failure says the change may have been made: it was, once the
    // library woke and read the request waiting for it.
    void aStalledLibraryNeverHoldsTheDesk()
    {
        Journey trip;
        QVERIFY(openListAsAdmin(trip, QStringLiteral("category")));
        QVERIFY(trip.click(QStringLiteral("Add Category")));
        QVERIFY(trip.waitForPath(QStringLiteral("/admin/categories/create")));
        QVERIFY(trip.type(QStringLiteral("category_name"), QStringLiteral("Night Gardens")));
        trip.closeCards();

        trip.service().pause();
        QVERIFY(trip.click(QStringLiteral("Save")));
        BusyOverlay& busy = trip.app().busyOverlay();
        QTRY_VERIFY(busy.isVisible());
        QWidget* close = nullptr;
        for (auto* buttons : trip.app().findChildren<WindowButtons*>())
            if (buttons->isVisible())
                close = buttons->closeButton();
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(busy.closeAnywayButton()->isVisible());
        QTest::mouseClick(busy.keepWaitingButton(), Qt::LeftButton);
        QVERIFY(!busy.closeAnywayButton()->isVisible());
        trip.app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&trip.app()));
        QTest::keyClick(&trip.app(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(busy.closeAnywayButton()->isVisible());
        QTest::keyClick(&trip.app(), Qt::Key_Escape);  // keeps waiting
        QVERIFY(trip.app().isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(busy.cancelButton()->isVisible(), 2 * int(BusyOverlay::cancelOffer.count()));
        QTest::mouseClick(busy.cancelButton(), Qt::LeftButton);
        QVERIFY(trip.waitForCard(QStringLiteral(
            "The library did not answer; the category may have been added. Check the list before trying again")));
        QVERIFY(!busy.isVisible());

        trip.service().resume();
        const auto made = [&] {
            const sbtest::Reply list = trip.api().get("/api/admin/categories?page=1&limit=1000", trip.adminToken());
            for (const auto& category : list.body["data"]["data"])
                if (category["name"] == "Night Gardens")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(made(), 10000);
    }
};

QTEST_MAIN(AdminJourneysTest)
#include "tst_journeys_admin.moc"
