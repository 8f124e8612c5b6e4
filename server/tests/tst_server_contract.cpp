// The client's own endpoint wrappers against a real silverbrook-server: every
// operation the program performs, and the failures it turns into messages.
#include "core/repositories/admin_author_service.h"
#include "core/repositories/admin_book_service.h"
#include "core/repositories/admin_category_service.h"
#include "core/repositories/admin_lend_service.h"
#include "core/repositories/admin_publisher_service.h"
#include "core/repositories/admin_role_service.h"
#include "core/repositories/admin_user_service.h"
#include "core/repositories/auth_service.h"
#include "core/repositories/book_service.h"
#include "core/repositories/category_service.h"
#include "core/repositories/lend_service.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "task_helpers.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

// Drives the client's endpoint services against one server process and checks both the records
// they return and the messages their failures turn into. Qt Test runs the slots in the order they
// are declared, and init() clears the stored token before each one, so a test that needs an
// account signs in itself. The services are built afresh for nearly every call; what links a
// sign-in to later calls is the token kept in SharedKeyValue. The server's records are not reset
// between tests: the catalogue counts rely on running before the tests that add books, and most
// tests delete what they create.
class ServerContractTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sbtest::ServerProcess> server;

    // Reads the port from the running server, so it must not be called before initTestCase() has
    // created the process or after cleanupTestCase() has dropped it.
    ServiceSettings settings() const
    {
        ServiceSettings s;
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(server->port()));
        return s;
    }

    // A successful login also stores the session in SharedKeyValue, so callers that only need to
    // act as this account can ignore the returned user.
    User signIn(const std::string& email, const std::string& password)
    {
        return awaitTask(
            AuthService(settings()).login(QString::fromStdString(email), QString::fromStdString(password)));
    }

    // Empty when nobody is signed in. Tests use it to tell whether an operation left a session
    // behind, apart from what the operation itself returned.
    static std::optional<QString> storedToken() { return awaitTask(SharedKeyValue().getToken()); }

    // The newest reset code mailed to the address.
    QString mailedCode(const QString& email) const
    {
        // The server writes its outgoing mail as files under its data folder, so the code can be
        // read without a mail server.
        QDir outbox(QString::fromStdString((server->dataDir() / "outbox").string()));
        QString code;
        // QDir::Time alone lists the newest file first; Reversed turns that round to oldest first.
        // The loop runs through all the files without a break, so the last match, the newest mail,
        // is the one that stays in `code`.
        for (const QFileInfo& info : outbox.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(info.absoluteFilePath());
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            // The line end is part of the text searched for, so an address that merely begins with
            // `email` does not match.
            if (!text.contains(QStringLiteral("To: ") + email + QStringLiteral("\r\n")))
                continue;
            const auto match = QRegularExpression(QStringLiteral("code is (\\d{6})")).match(text);
            if (match.hasMatch())
                code = match.captured(1);
        }
        // Empty when no mail to the address holds a code. The caller has to check this, since
        // QCOMPARE cannot be used in a function that returns a value.
        return code;
    }

    // Gives a valid id for forms that refer to a record by number. The parameter binds to a
    // temporary service, and Family is deduced from the AdminCollection base of whatever service
    // is passed. At least one record must exist: at(0) throws on an empty page.
    template <class Family> static int firstId(AdminCollection<Family>&& service)
    {
        return *awaitTask(service.fetch(1, 1)).records.at(0).id;
    }

private Q_SLOTS:
    // Runs once, before the first test. The secret backend is replaced here, ahead of any sign-in,
    // so the tokens the tests store go to memory and not to the backend the program would
    // otherwise use.
    void initTestCase()
    {
        server = std::make_unique<sbtest::ServerProcess>();
        SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>());
    }

    // Ends the server's lifetime while the test run is still in progress, instead of leaving it to
    // the destruction of the test object.
    void cleanupTestCase() { server.reset(); }

    // Runs before every test. Without it a test could pass on the session of the one before, and
    // the checks that no token was stored would mean nothing.
    void init() { awaitTask(SharedKeyValue().deleteToken()); }

    void signInStoresTheSessionAndSignOutEndsIt()
    {
        const User admin = signIn(sbtest::adminEmail, sbtest::adminPassword);
        QCOMPARE(admin.role->name, QStringLiteral("admin"));
        QVERIFY(storedToken().has_value());
        // The user kept with the session must equal the one login returned, field by field as User
        // compares them, not just share its id.
        QCOMPARE(awaitTask(SharedKeyValue().getUser()), std::optional<User>(admin));

        // This is a new AuthService, so the session it ends can only be the one found in the
        // shared store.
        awaitTask(AuthService(settings()).logout());
        QVERIFY(!storedToken().has_value());
    }

    void wrongPasswordIsTheSignInMessageAndStoresNothing()
    {
        QCOMPARE(failureText(AuthService(settings())
                                 .login(QString::fromStdString(sbtest::adminEmail), QStringLiteral("wrong-password"))),
            QStringLiteral("Incorrect email or password"));
        // init() emptied the store, so a token found here could only come from the refused login.
        QVERIFY(!storedToken().has_value());
    }

    void registrationAndResetByMailedCode()
    {
        User newcomer;
        newcomer.name = QStringLiteral("Grace");
        newcomer.email = QStringLiteral("grace@example.test");
        newcomer.address = QStringLiteral("Harbour Road 3");
        // The passwords are not part of User, so they are added to the JSON by hand before it is
        // sent.
        Json body = newcomer.forRegister();
        body["password"] = "first-password";
        body["password_confirmation"] = "first-password";
        awaitTask(AuthService(settings()).registerUser(body));
        // The same body a second time must fail on the address, which shows that the first call
        // really created the account.
        QCOMPARE(failureText(AuthService(settings()).registerUser(body)),
            QStringLiteral("The email has already been taken."));
        // Nothing in the registration names a role; the service gives a newcomer the ordinary one.
        QCOMPARE(signIn("grace@example.test", "first-password").role->name, QStringLiteral("user"));

        awaitTask(AuthService(settings()).sendOtp(Json{{"email", "grace@example.test"}}));
        const QString code = mailedCode(QStringLiteral("grace@example.test"));
        // Stops the test here if no mail was found, before an empty string would be turned into
        // the number 0 below.
        QCOMPARE(code.size(), 6);
        // The code is sent as a JSON number, so leading zeros do not travel: a mailed 012345 would
        // go out as 12345.
        const Json reset = {{"email", "grace@example.test"}, {"otp", code.toInt()}, {"password", "second-password"},
            {"password_confirmation", "second-password"}};
        awaitTask(AuthService(settings()).resetPassword(reset));
        QCOMPARE(signIn("grace@example.test", "second-password").name, QStringLiteral("Grace"));
        // The identical request is repeated, with a code that has just worked. Only the refusal
        // matters here, not its wording.
        QVERIFY(!failureText(AuthService(settings()).resetPassword(reset)).isEmpty());  // used once only
    }

    void catalogueIsPagedAndSearched()
    {
        const auto first = awaitTask(BookService(settings()).fetch(1));
        QCOMPARE(first.records.size(), std::size_t(20));
        // 64 books at 20 a page fill three pages and leave 4 for a fourth, which is why page 4 is
        // fetched below and must hold 4 records. These counts hold only while no test before this
        // one leaves a book behind.
        QCOMPARE(first.totalRecords, 64);
        QCOMPARE(first.totalPage, 4);
        const auto last = awaitTask(BookService(settings()).fetch(4));
        QCOMPARE(last.records.size(), std::size_t(4));

        Book book = awaitTask(BookService(settings()).show(*first.records.front().slug));
        // Only a single book says how many of its copies are on the shelf (all of them in
        // the demo library); otherwise it reads as listed.
        QVERIFY(book.availability.has_value());
        QCOMPARE(book.availability->copies, *book.quantity);
        QCOMPARE(book.onShelf(), first.records.front().quantity);
        // The listed record has no availability, so it is removed from the single one before the
        // two are compared as a whole.
        book.availability.reset();
        QCOMPARE(book, first.records.front());
        QVERIFY(book.publishedAt.has_value());
        QVERIFY(book.thumbnail->startsWith(settings().baseUrl.toString(QUrl::RemovePath)));

        // The lower-case keyword has to find a title written with capitals and a leading article:
        // the search ignores case and matches inside the title.
        const auto found = awaitTask(BookService(settings()).search(QStringLiteral("silent river")));
        QCOMPARE(found.records.size(), std::size_t(1));
        QCOMPARE(*found.records.front().title, QStringLiteral("The Silent River"));
        // The keyword mixes a slash, which separates path segments, with a blank and the two SQL
        // LIKE wildcards. It must arrive as plain text and give an empty result, not an error or a
        // match.
        QCOMPARE(awaitTask(BookService(settings()).search(QStringLiteral("a/b %_"), 1, 1000)).totalRecords, 0);

        const auto categories = awaitTask(CategoryService(settings()).fetch(1));
        QCOMPARE(categories.records.size(), std::size_t(8));
        QVERIFY(!categories.records.front().books->records.empty());
        const auto category = awaitTask(CategoryService(settings()).show(1, *categories.records.front().slug));
        QCOMPARE(category.books->currentPage, 1);
        // The listing may carry only some of a category's books, so its record count is a lower
        // bound for the total. The cast keeps the comparison between signed numbers.
        QVERIFY(category.books->totalRecords >= int(categories.records.front().books->records.size()));
    }

    void failuresBecomeTheClientsMessages()
    {
        QCOMPARE(
            failureText(BookService(settings()).show(QStringLiteral("no-such-book"))), QStringLiteral("Not found"));
        // Signed in as a reader, the next call is refused for the role and not for a missing
        // session.
        signIn(sbtest::readerEmail, sbtest::readerPassword);
        QCOMPARE(failureText(AdminUserService(settings()).fetch(20, 1)),
            QStringLiteral("This action is for administrators only."));
        // The finish date is a week before the start. Both dates are also in the past, yet the
        // message expected is the one about their order.
        Lend backwards;
        backwards.startDate = QStringLiteral("2024-03-08 00:00:00.000");
        backwards.finishDate = QStringLiteral("2024-03-01 00:00:00.000");
        QCOMPARE(failureText(LendService(settings()).store(backwards, QStringLiteral("the-silent-river"))),
            QStringLiteral("The finish date must be a date after or equal to the start date."));

        // A token the service no longer knows ends the session.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("revoked-token")));
        // The token set above replaced the reader's valid one. When the service rejects it, the
        // client must also drop it from the store, which the next check confirms.
        QVERIFY(!failureText(LendService(settings()).fetch(1)).isEmpty());
        QVERIFY(!storedToken().has_value());
    }

    void readerBorrowsAndSeesOwnLends()
    {
        const User reader = signIn(sbtest::readerEmail, sbtest::readerPassword);
        Lend lend;
        // A reader's lend takes a copy now: it starts today at the earliest.
        lend.startDate = DateTime::localMidnight(QDate::currentDate()).toText();
        // A loan of one week, counted from the same local date as the start.
        lend.finishDate = DateTime::localMidnight(QDate::currentDate().addDays(7)).toText();
        const Lend created = awaitTask(LendService(settings()).store(lend, QStringLiteral("the-silent-garden")));
        // The request names neither a borrower nor a returned state; the service fills in the
        // signed-in reader and false.
        QCOMPARE(created.user->id, reader.id);
        QCOMPARE(created.returned, std::optional<bool>(false));
        const auto mine = awaitTask(LendService(settings()).fetch(1));
        // Looks for the new lend anywhere on the first page, so the test does not depend on the
        // listing's order. The lend is not removed afterwards and stays out for the tests that
        // follow.
        QVERIFY(
            std::any_of(mine.records.begin(), mine.records.end(), [&](const Lend& l) { return l.id == created.id; }));
    }

    void adminManagesCategoriesAuthorsAndPublishers()
    {
        signIn(sbtest::adminEmail, sbtest::adminPassword);
        CategoryModel category;
        category.name = QStringLiteral("Poetry");
        const CategoryModel made = awaitTask(AdminCategoryService(settings()).create(category));
        QCOMPARE(*made.slug, QStringLiteral("poetry"));
        QCOMPARE(made.books->totalRecords, 0);
        // The record is addressed by its old slug, while the answer carries one made from the new
        // name: poetry becomes verse. Later calls must use the new slug.
        category.name = QStringLiteral("Verse");
        QCOMPARE(*awaitTask(AdminCategoryService(settings()).update(category.toJson(), *made.slug)).slug,
            QStringLiteral("verse"));
        QCOMPARE(awaitTask(AdminCategoryService(settings()).search(QStringLiteral("verse"))).totalRecords, 1);
        awaitTask(AdminCategoryService(settings()).destroy(QStringLiteral("verse")));
        QCOMPARE(
            failureText(AdminCategoryService(settings()).show(QStringLiteral("verse"))), QStringLiteral("Not found"));

        Author author;
        author.name = QStringLiteral("Ida Vale");
        const Author writer = awaitTask(AdminAuthorService(settings()).create(author));
        author.name = QStringLiteral("Ida Vale-Moss");
        QCOMPARE(*awaitTask(AdminAuthorService(settings()).update(author, *writer.slug)).name,
            QStringLiteral("Ida Vale-Moss"));
        // The slug is written out here, so this call also depends on the rename having changed it
        // from the one in `writer`.
        awaitTask(AdminAuthorService(settings()).destroy(QStringLiteral("ida-vale-moss")));

        Publisher publisher;
        // An empty name is sent on purpose; the refusal comes back as the service's own message.
        // The same object then gets a real name and is accepted.
        publisher.name = QStringLiteral("");
        QCOMPARE(failureText(AdminPublisherService(settings()).create(publisher)),
            QStringLiteral("The name field is required."));
        publisher.name = QStringLiteral("Quill House");
        const Publisher house = awaitTask(AdminPublisherService(settings()).create(publisher));
        QCOMPARE(*awaitTask(AdminPublisherService(settings()).show(*house.slug)).name, QStringLiteral("Quill House"));
        awaitTask(AdminPublisherService(settings()).destroy(*house.slug));
    }

    void adminIsToldWhyARecordStays()
    {
        signIn(sbtest::adminEmail, sbtest::adminPassword);
        const Publisher house = awaitTask(AdminPublisherService(settings()).show(QStringLiteral("juniper-house")));
        // The count is read from the service and put into the expected message, so the test does
        // not fix how many books the demo publisher has. More than one is required because the
        // message is worded in the plural.
        const int books = house.books->totalRecords;
        QVERIFY(books > 1);
        QCOMPARE(failureText(AdminPublisherService(settings()).destroy(QStringLiteral("juniper-house"))),
            QStringLiteral("This publisher is used by %1 books and cannot be deleted.").arg(books));
        // After the refusal the publisher must still be there, unchanged.
        QCOMPARE(*awaitTask(AdminPublisherService(settings()).show(QStringLiteral("juniper-house"))).name,
            QStringLiteral("Juniper House"));

        CategoryModel twin;
        // No test creates this category, so the clash has to come from the demo library's own.
        twin.name = QStringLiteral("fiction");
        QCOMPARE(failureText(AdminCategoryService(settings()).create(twin)),
            QStringLiteral("The category name has already been taken."));
    }

    void adminManagesUsers()
    {
        signIn(sbtest::adminEmail, sbtest::adminPassword);
        const auto roles = awaitTask(AdminRoleService(settings()).fetch());
        QCOMPARE(roles.records.size(), std::size_t(2));
        User user;
        user.name = QStringLiteral("Desk Clerk");
        user.email = QStringLiteral("desk@example.test");
        user.address = QStringLiteral("Front Desk");
        // The role is picked by its id. The name sent, with a leading blank, differs from the
        // "user" that comes back, which shows that the service uses its own name for role 2.
        user.role = Role{2, QStringLiteral(" User"), {}, {}};
        const User made = awaitTask(
            AdminUserService(settings()).create(QStringLiteral("desk-pass-1"), QStringLiteral("desk-pass-1"), user));
        QCOMPARE(made.role->name, QStringLiteral("user"));
        user.name = QStringLiteral("Head Clerk");
        // No password is passed in either place, so an edit of the other fields can be sent
        // without one.
        const User changed = awaitTask(AdminUserService(settings()).update(*made.id, std::nullopt, std::nullopt, user));
        QCOMPARE(*changed.name, QStringLiteral("Head Clerk"));
        QCOMPARE(awaitTask(AdminUserService(settings()).search(QStringLiteral("head clerk"))).totalRecords, 1);
        awaitTask(AdminUserService(settings()).destroy(*made.id));
        QCOMPARE(failureText(AdminUserService(settings()).show(*made.id)), QStringLiteral("Not found"));
    }

    void adminCreatesAndEditsABookWithACover()
    {
        signIn(sbtest::adminEmail, sbtest::adminPassword);
        // The book form refers to its author, category and publisher by id, so any existing record
        // of each kind will do.
        const int author = firstId(AdminAuthorService(settings()));
        const int category = firstId(AdminCategoryService(settings()));
        const int publisher = firstId(AdminPublisherService(settings()));

        // Built as the book form builds it.
        Book book;
        book.title = QStringLiteral("Lanterns at Dusk");
        book.description = QStringLiteral("A test of the book form.");
        book.quantity = 2;
        book.publishedAt = DateTime::localMidnight(QDate(2023, 5, 17));
        MultipartForm form = MultipartForm::fromJson(book.toJson());
        const QByteArray png = QByteArray::fromStdString(sbtest::tinyPng());
        // The file name contains double quotes, which also delimit the name in a multipart header;
        // the upload only works if they are escaped there.
        form.set(
            QStringLiteral("thumbnail"), MultipartForm::Value(FilePart{QStringLiteral("lantern \"cover\".png"), png}));
        // The brackets in the field name mark a list, so the ids go as a vector even when there is
        // one.
        form.set(QStringLiteral("authors_id[]"), std::vector<int>{author});
        form.set(QStringLiteral("categories_id[]"), std::vector<int>{category});
        form.set(QStringLiteral("publisher_id"), publisher);
        const Book made = awaitTask(AdminBookService(settings()).create(form));
        QCOMPARE(*made.slug, QStringLiteral("lanterns-at-dusk"));
        QCOMPARE(made.publishedAt, book.publishedAt);
        QCOMPARE(*made.authors->front().id, author);
        QCOMPARE(*made.publisher->id, publisher);
        QVERIFY(made.thumbnail->endsWith(QStringLiteral(".png")));

        // The edit form is built from a fresh Book without a thumbnail, so no cover is sent. The
        // title changes as well, which gives the book a new slug.
        MultipartForm edit = MultipartForm::fromJson(Book{.title = QStringLiteral("Lanterns at Dawn"),
            .description = book.description,
            .publishedAt = book.publishedAt,
            .quantity = 5}
                                                         .toJson());
        edit.set(QStringLiteral("authors_id[]"), std::vector<int>{author});
        edit.set(QStringLiteral("categories_id[]"), std::vector<int>{category});
        edit.set(QStringLiteral("publisher_id"), publisher);
        // The intended verb travels as a form field next to the data.
        edit.set(QStringLiteral("_method"), QStringLiteral("PUT"));
        // Addressed by the slug from before the edit. From here on the book is found under
        // edited.slug, which the deletion below uses.
        const Book edited = awaitTask(AdminBookService(settings()).update(edit, *made.slug));
        QCOMPARE(*edited.quantity, 5);
        QCOMPARE(edited.thumbnail, made.thumbnail);  // no new file: the cover stays

        const auto listed = awaitTask(AdminBookService(settings()).fetch(20, 1));
        // A new book is listed first, and the id stays the same although title and slug have
        // changed.
        QCOMPARE(*listed.records.front().id, *made.id);
        awaitTask(AdminBookService(settings()).destroy(*edited.slug));
        QCOMPARE(failureText(AdminBookService(settings()).show(*edited.slug)), QStringLiteral("Not found"));
    }

    // The largest and the earliest values the service accepts are ones the
    // client's own readers can read back, in a page and on their own.
    void extremeAcceptedValuesAreReadByTheClient()
    {
        // The books are created with the plain JSON client and its own token, so the values reach
        // the service without passing through the client's writers. They are then read back by
        // BookService with nobody signed in on the client's side.
        const sbtest::Api api(server->port());
        const std::string token = api.login(sbtest::adminEmail, sbtest::adminPassword);
        const std::pair<const char*, const char*> extremes[] = {
            {"Latest Possible", "9999-12-31 23:59:59.999"},
            {"Earliest Possible", "0001-01-01 00:00:00.000"},
        };
        // A failed check inside the loop leaves the whole test, so the page check below runs only
        // when both books were made.
        for (const auto& [title, publishedAt] : extremes) {
            const sbtest::Reply made = api.postForm("/api/admin/books",
                {{"title", title, "", ""}, {"description", "At the edge.", "", ""},
                    {"published_at", publishedAt, "", ""}, {"quantity", "1000", "", ""},
                    {"thumbnail", sbtest::tinyPng(), "c.png", "application/octet-stream"}},
                token);
            QCOMPARE(made.status, 201);
            const Book book
                = awaitTask(BookService(settings()).show(QString::fromStdString(made.body["data"]["slug"])));
            QCOMPARE(*book.quantity, 1000);  // the most copies a book may have
            // Only the first ten characters, the date, are compared: 9999-12-31 and 0001-01-01
            // must not shift by a day or lose their leading zeros.
            QCOMPARE(book.publishedAt->toText().left(10), QString::fromLatin1(publishedAt).left(10));
        }
        // The newest books come first, so records 0 and 1 are the two just made. They stay in the
        // library, which from now on has more than the 64 books counted earlier.
        const auto page = awaitTask(BookService(settings()).fetch(1));
        QCOMPARE(*page.records.at(0).quantity, 1000);
        QCOMPARE(*page.records.at(1).quantity, 1000);
    }

    void adminRecordsAndReturnsALend()
    {
        signIn(sbtest::adminEmail, sbtest::adminPassword);
        // A page size of 1000 is meant to bring the whole list at once, so that back() is the last
        // record overall.
        const auto users = awaitTask(AdminUserService(settings()).fetch(1000, 1));
        const auto books = awaitTask(AdminBookService(settings()).fetch(1000, 1));
        Lend lend;
        lend.startDate = DateTime::localMidnight(QDate(2024, 3, 1)).toText();
        lend.finishDate = DateTime::localMidnight(QDate(2024, 3, 8)).toText();
        lend.returned = false;
        // Only the ids come from real records; the names are made up, and the check on the created
        // lend compares the book's id.
        lend.user = User{.id = users.records.back().id, .name = QStringLiteral(" Someone")};
        lend.book = Book{.id = books.records.back().id, .title = QStringLiteral(" Something")};
        const Lend made = awaitTask(AdminLendService(settings()).create(lend));
        QCOMPARE(made.book->id, lend.book->id);
        // While it is out, neither the book nor its reader goes, and the desk
        // has the service's reason to show.
        const QString bookRefusal = failureText(AdminBookService(settings()).destroy(*books.records.back().slug));
        // The number of copies out stands between the two fixed parts, so the start and the end
        // are checked separately.
        QVERIFY2(bookRefusal.startsWith(QStringLiteral("This book is lent out (")), qPrintable(bookRefusal));
        QVERIFY(bookRefusal.endsWith(QStringLiteral(" not returned) and cannot be deleted.")));
        const QString userRefusal = failureText(AdminUserService(settings()).destroy(*lend.user->id));
        // The last user listed may be the administrator who is signed in. In that case the refusal
        // to delete one's own account is expected instead of the one about borrowed books.
        if (users.records.back().email == QString::fromStdString(sbtest::adminEmail))
            QCOMPARE(userRefusal, QStringLiteral("You cannot delete your own account."));
        else
            QVERIFY2(userRefusal.startsWith(QStringLiteral("This user has borrowed books (")), qPrintable(userRefusal));
        // Moves the end from 8 to 15 March on the lend that is still out; `returned` stays false,
        // so the edit does not return the book.
        lend.finishDate = DateTime::localMidnight(QDate(2024, 3, 15)).toText();
        QVERIFY(awaitTask(AdminLendService(settings()).update(*made.id, lend))
                    .finishDate->startsWith(QStringLiteral("2024-03-15")));
        awaitTask(AdminLendService(settings()).returnBook(*made.id));
        // Fetched again, so the returned state is the one the service stored.
        QCOMPARE(awaitTask(AdminLendService(settings()).show(*made.id)).returned, std::optional<bool>(true));
        QVERIFY(awaitTask(AdminLendService(settings()).fetch(1)).totalRecords >= 1);
        QVERIFY(awaitTask(AdminLendService(settings()).search(QStringLiteral("silverbrook"))).totalRecords >= 0);
        // The lend is deleted once the book is back, so this test leaves no lend of its own
        // behind.
        awaitTask(AdminLendService(settings()).destroy(*made.id));
    }
};

// Supplies a main() with a QCoreApplication only, so the tests need no display. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ServerContractTest)
#include "tst_server_contract.moc"
