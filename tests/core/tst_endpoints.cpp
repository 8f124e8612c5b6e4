/*
 * Runs the service classes against a fake HTTP server and compares what goes over the wire. The
 * wire cases form a table: each row holds a call, the expected method, path, query and body, and a
 * scripted reply, and one test runs them all. The other tests cover what a row can't express: the
 * stored session after sign-in and sign-out, the decoding of books, requests refused before
 * sending, and multipart forms. A reply has to be queued before the call that uses it, and init()
 * empties the session store and the request log before every run.
 */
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
#include "fake_server.h"
#include "session_fixture.h"
#include "task_helpers.h"

#include <QtTest>
#include <functional>

namespace {

// A page without records, enough for the list and search calls to decode a reply.
const QByteArray emptyPage = R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})";
const QByteArray bookRecord = R"({"data":{"id":1,"title":"T"}})";
// Serves categories, authors and publishers alike. Its books are a page envelope of their own,
// which the decoding of such a single record needs; see recordWithBooksReplyNeedsBooks().
const QByteArray groupRecord
    = R"({"data":{"id":2,"name":"N","slug":"n","books":{"current_page":1,"total_page":1,"total_records":0,"data":[]}}})";
const QByteArray userRecord = R"({"data":{"id":5,"name":"U","email":"u@x.io"}})";
const QByteArray lendRecord = R"({"data":{"id":4,"returned":false}})";
// loginStoresTokenThenUser() looks for this token and this name in the session store, so change
// them together.
const QByteArray loginReply
    = R"({"data":{"user":{"id":1,"name":"Ada","email":"a@b.c","role":{"id":2,"name":"user"}},"token":"t0k"}})";
// In the category list the books are a plain array, not the envelope that groupRecord carries.
const QByteArray categoryPage
    = R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":[{"name":"C","slug":"c","books":[]}]}})";

// The id, name, email and address reappear literally in the expected bodies of the user and lend
// cases. With a role, the body also has role_id 3, taken from the role; without one, role and
// role_id are both null.
User sampleUser(bool withRole)
{
    User u;
    u.id = 5;
    u.name = QStringLiteral("Ute");
    u.email = QStringLiteral("ute@x.io");
    u.address = QStringLiteral("Elm 1");
    if (withRole)
        u.role = Role{3, QStringLiteral("admin"), {}, {}};
    return u;
}

// The lend's own id stays unset and goes out as null. Book 7 and user 5 supply book_id and user_id
// in the admin bodies, and the book's id also ends the path of the create request,
// /api/admin/lends/7.
Lend sampleLend()
{
    Lend lend;
    lend.startDate = QStringLiteral("2024-01-01 00:00:00.000");
    lend.finishDate = QStringLiteral("2024-01-08 00:00:00.000");
    lend.returned = false;
    lend.book = Book{};
    lend.book->id = 7;
    lend.user = sampleUser(false);
    return lend;
}

// Gives calls with different result types the one type a WireCase can hold. The task is taken by
// value, so the coroutine owns it while waiting; the result is dropped, but a failure to decode
// the reply still reaches whoever awaits.
template <class T> QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// One request and all that is expected of it. The members are filled by position in wireCases(),
// so a new member or a new order means changing every row.
struct WireCase {
    const char* name;
    std::function<QCoro::Task<void>(const ServiceSettings&)> call;
    QByteArray method;
    QByteArray path;
    QByteArray query;  // "-" when the request has no query at all
    QByteArray body;  // expected JSON body; empty when none is sent
    ScriptedReply reply;
};

// In each row the service, and any record built in the lambda, is gone once the lambda returns,
// before the task is awaited. An operation therefore has to copy what it needs before it first
// suspends.
std::vector<WireCase> wireCases()
{
    auto json = [](const QByteArray& b) { return ScriptedReply::json(200, b); };
    // For operations that return no record: success is the 204 status alone, with an empty body.
    const ScriptedReply noContent = ScriptedReply::json(204, "");
    return {
        {"login", [](auto& s) { return discard(AuthService(s).login("a@b.c", "pw")); }, "POST", "/api/auth/login", "-",
            R"({"email":"a@b.c","password":"pw"})", json(loginReply)},
        {"register",
            [](auto& s) {
                // The address is null on purpose: the key has to be sent as null, not left out.
                return AuthService(s).registerUser(Json::parse(
                    R"({"name":"n","email":"e","address":null,"password":"p","password_confirmation":"p"})"));
            },
            "POST", "/api/auth/register", "-",
            R"({"name":"n","email":"e","address":null,"password":"p","password_confirmation":"p"})", noContent},
        {"send otp", [](auto& s) { return AuthService(s).sendOtp(Json::parse(R"({"email":"e"})")); }, "POST",
            "/api/auth/forgot-password/send-otp", "-", R"({"email":"e"})", noContent},
        {"reset password",
            [](auto& s) {
                // The otp is a JSON number and has to stay one, without quotes, in the request.
                return AuthService(s).resetPassword(
                    Json::parse(R"({"email":"e","otp":123456,"password":"p","password_confirmation":"p"})"));
            },
            "POST", "/api/auth/forgot-password/reset", "-",
            R"({"email":"e","otp":123456,"password":"p","password_confirmation":"p"})", noContent},
        {"logout", [](auto& s) { return AuthService(s).logout(); }, "POST", "/api/auth/logout", "-", "", noContent},

        {"books fetch", [](auto& s) { return discard(BookService(s).fetch(2)); }, "GET", "/api/books",
            "page=2&limit=20", "", json(emptyPage)},
        {"books show keeps slug one segment", [](auto& s) { return discard(BookService(s).show("a b/c?d#e%")); }, "GET",
            "/api/books/a%20b%2Fc%3Fd%23e%25", "-", "", json(bookRecord)},
        {"books search with bare keys", [](auto& s) { return discard(BookService(s).search("two words")); }, "GET",
            "/api/books/search/two%20words", "page&limit", "", json(emptyPage)},
        {"books search with slash", [](auto& s) { return discard(BookService(s).search("a/b", 1, 1000)); }, "GET",
            "/api/books/search/a%2Fb", "page=1&limit=1000", "", json(emptyPage)},

        {"categories fetch", [](auto& s) { return discard(CategoryService(s).fetch(3)); }, "GET", "/api/categories",
            "page=3", "", json(categoryPage)},
        {"categories show", [](auto& s) { return discard(CategoryService(s).show(2, "sci-fi")); }, "GET",
            "/api/categories/sci-fi", "page=2", "", json(groupRecord)},

        {"lends fetch", [](auto& s) { return discard(LendService(s).fetch(1)); }, "GET", "/api/lends",
            "page=1&limit=20", "", json(emptyPage)},
        {"lends store",
            [](auto& s) {
                // The returned flag is left unset, so it goes out as null, where sampleLend()
                // gives false. The book is named by the slug in the path, and the body's book
                // stays null.
                Lend l;
                l.startDate = "2024-01-01 00:00:00.000";
                l.finishDate = "2024-01-08 00:00:00.000";
                return discard(LendService(s).store(l, "dune"));
            },
            "POST", "/api/lends/dune", "-",
            R"({"id":null,"start_date":"2024-01-01 00:00:00.000","finish_date":"2024-01-08 00:00:00.000","returned":null,"book":null,"user":null})",
            json(lendRecord)},

        {"admin books fetch", [](auto& s) { return discard(AdminBookService(s).fetch(20, 2)); }, "GET",
            "/api/admin/books", "page=2&limit=20", "", json(emptyPage)},
        {"admin books show", [](auto& s) { return discard(AdminBookService(s).show("dune")); }, "GET",
            "/api/admin/books/dune", "-", "", json(bookRecord)},
        {"admin books destroy", [](auto& s) { return AdminBookService(s).destroy("dune"); }, "DELETE",
            "/api/admin/books/dune", "-", "", noContent},

        {"admin categories fetch", [](auto& s) { return discard(AdminCategoryService(s).fetch(1000, 1)); }, "GET",
            "/api/admin/categories", "page=1&limit=1000", "", json(emptyPage)},
        {"admin categories show", [](auto& s) { return discard(AdminCategoryService(s).show("n")); }, "GET",
            "/api/admin/categories/n", "-", "", json(groupRecord)},
        {"admin categories search", [](auto& s) { return discard(AdminCategoryService(s).search("a/b")); }, "GET",
            "/api/admin/categories/search/a%2Fb", "page=1&limit=1000", "", json(emptyPage)},
        {"admin categories destroy", [](auto& s) { return AdminCategoryService(s).destroy("n"); }, "DELETE",
            "/api/admin/categories/n", "-", "", noContent},
        {"admin categories create",
            [](auto& s) {
                // Only the name is set; the other fields still appear in the body as null. The
                // update row below differs: it passes a JSON object, and just the keys in it are
                // sent.
                CategoryModel c;
                c.name = "Poetry";
                return discard(AdminCategoryService(s).create(c));
            },
            "POST", "/api/admin/categories", "-",
            R"({"id":null,"name":"Poetry","slug":null,"books":null,"created_at":null,"updated_at":null})",
            json(groupRecord)},
        {"admin categories update",
            [](auto& s) { return discard(AdminCategoryService(s).update(Json::parse(R"({"name":"X"})"), "old")); },
            "PUT", "/api/admin/categories/old", "-", R"({"name":"X"})", json(groupRecord)},

        {"admin authors create",
            [](auto& s) {
                // An author's body has no created_at or updated_at, unlike those of categories and
                // publishers.
                Author a;
                a.name = "Le Guin";
                return discard(AdminAuthorService(s).create(a));
            },
            "POST", "/api/admin/authors", "-", R"({"id":null,"name":"Le Guin","slug":null,"books":null})",
            json(groupRecord)},
        {"admin authors update",
            [](auto& s) {
                // The id goes into the body, while the path is built from the slug given as second
                // argument. The record's own slug is unset and is sent as null.
                Author a;
                a.id = 2;
                a.name = "U. K. Le Guin";
                return discard(AdminAuthorService(s).update(a, "le-guin"));
            },
            "PUT", "/api/admin/authors/le-guin", "-", R"({"id":2,"name":"U. K. Le Guin","slug":null,"books":null})",
            json(groupRecord)},
        {"admin authors search", [](auto& s) { return discard(AdminAuthorService(s).search("le")); }, "GET",
            "/api/admin/authors/search/le", "page=1&limit=1000", "", json(emptyPage)},
        {"admin publishers create",
            [](auto& s) {
                // Like a category, a publisher goes out with both dates, here null.
                Publisher p;
                p.name = "Ace";
                return discard(AdminPublisherService(s).create(p));
            },
            "POST", "/api/admin/publishers", "-",
            R"({"id":null,"name":"Ace","slug":null,"books":null,"created_at":null,"updated_at":null})",
            json(groupRecord)},
        {"admin publishers update",
            [](auto& s) {
                // The slug "ace" addresses the stored record, so the new name in the body has no
                // effect on the path.
                Publisher p;
                p.name = "Ace Books";
                return discard(AdminPublisherService(s).update(p, "ace"));
            },
            "PUT", "/api/admin/publishers/ace", "-",
            R"({"id":null,"name":"Ace Books","slug":null,"books":null,"created_at":null,"updated_at":null})",
            json(groupRecord)},
        {"admin publishers destroy", [](auto& s) { return AdminPublisherService(s).destroy("ace"); }, "DELETE",
            "/api/admin/publishers/ace", "-", "", noContent},

        {"admin users create without role",
            [](auto& s) { return discard(AdminUserService(s).create("secret12", "secret12", sampleUser(false))); },
            "POST", "/api/admin/users", "-",
            R"({"id":5,"name":"Ute","email":"ute@x.io","address":"Elm 1","role":null,"created_at":null,"updated_at":null,"password":"secret12","password_confirmation":"secret12","role_id":null})",
            json(userRecord)},
        {"admin users update without password",
            [](auto& s) { return discard(AdminUserService(s).update(5, std::nullopt, "", sampleUser(true))); }, "PUT",
            "/api/admin/users/5", "-",
            R"({"id":5,"name":"Ute","email":"ute@x.io","address":"Elm 1","role":{"id":3,"name":"admin","created_at":null,"updated_at":null},"created_at":null,"updated_at":null,"role_id":3})",
            json(userRecord)},
        {"admin users update with empty password",
            [](auto& s) { return discard(AdminUserService(s).update(5, QString(), "", sampleUser(false))); }, "PUT",
            "/api/admin/users/5", "-",
            R"({"id":5,"name":"Ute","email":"ute@x.io","address":"Elm 1","role":null,"created_at":null,"updated_at":null,"role_id":null,"password":"","password_confirmation":""})",
            json(userRecord)},
        {"admin users show", [](auto& s) { return discard(AdminUserService(s).show(5)); }, "GET", "/api/admin/users/5",
            "-", "", json(userRecord)},
        {"admin users destroy", [](auto& s) { return AdminUserService(s).destroy(5); }, "DELETE", "/api/admin/users/5",
            "-", "", noContent},
        {"admin users search", [](auto& s) { return discard(AdminUserService(s).search("ute")); }, "GET",
            "/api/admin/users/search/ute", "page=1&limit=1000", "", json(emptyPage)},

        {"admin lends fetch is always 20", [](auto& s) { return discard(AdminLendService(s).fetch(3)); }, "GET",
            "/api/admin/lends", "page=3&limit=20", "", json(emptyPage)},
        {"admin lends create posts to the book",
            [](auto& s) { return discard(AdminLendService(s).create(sampleLend())); }, "POST", "/api/admin/lends/7",
            "-",
            R"({"id":null,"start_date":"2024-01-01 00:00:00.000","finish_date":"2024-01-08 00:00:00.000","returned":false,"book":{"id":7,"title":null,"slug":null,"description":null,"authors":null,"thumbnail":null,"categories":null,"published_at":null,"quantity":null,"publisher":null},"user":{"id":5,"name":"Ute","email":"ute@x.io","address":"Elm 1","role":null,"created_at":null,"updated_at":null},"book_id":7,"user_id":5})",
            json(lendRecord)},
        {"admin lends update", [](auto& s) { return discard(AdminLendService(s).update(4, sampleLend())); }, "PUT",
            "/api/admin/lends/4", "-",
            R"({"id":null,"start_date":"2024-01-01 00:00:00.000","finish_date":"2024-01-08 00:00:00.000","returned":false,"book":{"id":7,"title":null,"slug":null,"description":null,"authors":null,"thumbnail":null,"categories":null,"published_at":null,"quantity":null,"publisher":null},"user":{"id":5,"name":"Ute","email":"ute@x.io","address":"Elm 1","role":null,"created_at":null,"updated_at":null},"book_id":7,"user_id":5})",
            json(lendRecord)},
        {"admin lends return", [](auto& s) { return AdminLendService(s).returnBook(4); }, "POST",
            "/api/admin/lends/return/4", "-", "", noContent},
        {"admin lends show", [](auto& s) { return discard(AdminLendService(s).show(4)); }, "GET", "/api/admin/lends/4",
            "-", "", json(lendRecord)},
        {"admin roles fetch", [](auto& s) { return discard(AdminRoleService(s).fetch()); }, "GET", "/api/admin/roles",
            "page=1&limit=1000", "", json(emptyPage)},
    };
}

}  // namespace

// One server object serves all the tests of the run, so whatever a test leaves in its log is
// visible to the next unless init() clears it.
class EndpointsTest : public QObject {
    Q_OBJECT

    FakeServer server;

    ServiceSettings settings() { return server.settings(); }

    // Puts a known token and user in the store, so a test can tell "left alone" from "never
    // written" and from "cleared".
    void storeSession()
    {
        awaitTask(SharedKeyValue().setToken(QStringLiteral("before")));
        User u;
        u.name = QStringLiteral("Before");
        u.email = QStringLiteral("b@x.io");
        awaitTask(SharedKeyValue().setUser(u));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // the session or the requests of the one before.
    void init()
    {
        useEmptySessionStore();
        server.clearRequests();
    }

    void wire_data()
    {
        // Only the index travels through the data table, since a WireCase holds a std::function
        // and is no registered meta type. wire() builds the same list again and picks its row by
        // that index, so the order must not vary between calls.
        QTest::addColumn<int>("index");
        const auto cases = wireCases();
        for (size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << int(i);
    }

    // Every operation's method, path, query and body, and that it unpacks the reply.
    void wire()
    {
        QFETCH(int, index);
        const WireCase c = wireCases()[size_t(index)];
        // Queued before the call, so that the answer is ready when the request arrives.
        server.enqueue(c.reply);
        // settings() returns a temporary that lives until the end of this statement, which is long
        // enough because awaitTask() waits for the call inside it.
        awaitTask(c.call(settings()));
        const RecordedRequest r = server.lastRequest();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.path, c.path);
        // Tells a URL without a query from one with an empty query: the first becomes "-" and the
        // second stays empty, so they can't pass for each other.
        QCOMPARE(r.hasQuery ? r.query : QByteArray("-"), c.query);
        // Compared byte for byte, so the order of the JSON keys and the explicit nulls count too.
        QCOMPARE(r.body, c.body);
        // Requests without a body are not checked for a content type.
        if (!c.body.isEmpty())
            QCOMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
    }

    // Checks both halves of a sign-in: the user handed back to the caller, and the token and the
    // same user read back from the store through a new SharedKeyValue.
    void loginStoresTokenThenUser()
    {
        server.enqueue(ScriptedReply::json(200, loginReply));
        const User user = awaitTask(AuthService(settings()).login("a@b.c", "pw"));
        QCOMPARE(user.name, std::optional<QString>("Ada"));
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("t0k"));
        QVERIFY(awaitTask(SharedKeyValue().getUser()) == user);
    }

    // Two rows are refusals by the service, and two are replies with status 200 whose content
    // can't be used.
    void loginFailuresStoreNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // For a 401 the user reads a fixed sentence, not the "Unauthorized" of the reply.
        QTest::newRow("wrong password") << 401 << QByteArray(R"({"meta":{"message":"Unauthorized"}})")
                                        << "Incorrect email or password";
        // Here the message comes from the reply itself: the text listed under the field's name.
        QTest::newRow("validation") << 422 << QByteArray(R"({"error":{"email":["The email field is required."]}})")
                                    << "The email field is required.";
        QTest::newRow("no token") << 200 << QByteArray(R"({"data":{"user":{"name":"A","email":"e"}}})")
                                  << "sign-in reply: \"token\" is missing";
        // The token is present and only the user is incomplete. The row passes only if the user is
        // decoded before the token is stored; otherwise "t" would replace "before".
        QTest::newRow("bad user") << 200 << QByteArray(R"({"data":{"user":{"name":"A"},"token":"t"}})")
                                  << "user: \"email\" is missing";
    }

    void loginFailuresStoreNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // A session already exists, so the test also shows that a failed sign-in keeps the old one
        // instead of clearing it.
        storeSession();
        server.enqueue(ScriptedReply::json(status, body));
        QCOMPARE(failureText(AuthService(settings()).login("a@b.c", "bad")), message);
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("before"));
        QCOMPARE(awaitTask(SharedKeyValue().getUser())->name, std::optional<QString>("Before"));
    }

    // Runs both outcomes in turn on the same session: the refused logout has to leave the token in
    // place for the second attempt, which then removes token and user.
    void logoutClearsOnlyOnSuccess()
    {
        storeSession();
        server.enqueue(ScriptedReply::json(500, R"({"meta":{"message":"down"}})"));
        QCOMPARE(failureText(AuthService(settings()).logout()), QStringLiteral("down"));
        // Still signed in after the 500: the store is not cleared before the service has agreed.
        QVERIFY(awaitTask(SharedKeyValue().getToken()));
        server.enqueue(ScriptedReply::json(204, ""));
        awaitTask(AuthService(settings()).logout());
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }

    // The category list sends books as a bare array, and the client wraps it in a page so that
    // both kinds of reply give the same type.
    void categoryListGetsFixedEnvelope()
    {
        // The numbers differ from the envelope's fixed ones on purpose: page 2 of 4 with 31
        // records belongs to the categories, not to the books inside them.
        server.enqueue(ScriptedReply::json(200, R"({"data":{"current_page":2,"total_page":4,"total_records":31,"data":[
            {"id":1,"name":"Fantasy","slug":"fantasy","books":[{"id":10,"title":"A"},{"id":11,"title":"B"}]}]}})"));
        const auto page = awaitTask(CategoryService(settings()).fetch(2));
        QCOMPARE(page.currentPage, 2);
        QCOMPARE(page.totalRecords, 31);
        const CategoryModel& c = page.records.at(0);
        QCOMPARE(c.books->currentPage, 1);
        QCOMPARE(c.books->totalPage, 1);
        // The total is a fixed 5, not a count: this category carries two books, and the records
        // below hold just those two.
        QCOMPARE(c.books->totalRecords, 5);
        QCOMPARE(c.books->records.size(), size_t(2));
        QCOMPARE(c.books->records[1].title, std::optional<QString>("B"));
    }

    // Three shapes the list must refuse: books set to null, books left out, and books sent as the
    // envelope that is right for a single category.
    void categoryListNeedsBooks_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::newRow("null") << QByteArray(R"({"name":"F","slug":"f","books":null})");
        QTest::newRow("missing") << QByteArray(R"({"name":"F","slug":"f"})");
        QTest::newRow("envelope") << QByteArray(R"({"name":"F","slug":"f","books":{"data":[]}})");
    }

    void categoryListNeedsBooks()
    {
        QFETCH(QByteArray, category);
        // The row's category is set into an otherwise valid page, so the failure can only come
        // from its books.
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":[)" + category + "]}}"));
        // Checks just that the message names the field, so the rest of its wording may differ
        // between the rows.
        QVERIFY(failureText(CategoryService(settings()).fetch(1)).contains(QStringLiteral("\"books\"")));
    }

    // The counterpart of categoryListGetsFixedEnvelope(): for a single category the page numbers
    // come from the reply, so 45 records are reported though only two are on this page.
    void categoryShowPagesBooks()
    {
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"name":"F","slug":"f","books":{"current_page":2,"total_page":3,"total_records":45,
            "data":[{"id":1},{"id":2}]}}})"));
        const CategoryModel c = awaitTask(CategoryService(settings()).show(2, "f"));
        QCOMPARE(c.books->totalRecords, 45);
        QCOMPARE(c.books->records.size(), size_t(2));
    }

    // A reply to a create call is decoded as strictly as a fetched record: status 200 without
    // books is still a failure.
    void recordWithBooksReplyNeedsBooks()
    {
        server.enqueue(ScriptedReply::json(200, R"({"data":{"id":3,"name":"Ace","slug":"ace"}})"));
        Publisher p;
        p.name = QStringLiteral("Ace");
        QVERIFY(failureText(AdminPublisherService(settings()).create(p)).contains(QStringLiteral("\"books\"")));
    }

    // An admin lend needs the ids of its book and its user, so a missing one is reported with a
    // message before a request is made.
    void lendWithoutBookOrUserSendsNothing()
    {
        Lend noBook = sampleLend();
        noBook.book.reset();
        Lend noUser = sampleLend();
        noUser.user.reset();
        QCOMPARE(
            failureText(AdminLendService(settings()).create(noBook)), QStringLiteral("Choose the book of the lend."));
        QCOMPARE(failureText(AdminLendService(settings()).update(1, noUser)),
            QStringLiteral("Choose the user of the lend."));
        // No reply was queued in this test; the count confirms that both calls stopped on the
        // client's side.
        QCOMPARE(server.requestCount(), 0);
    }

    // Checks that create and update both send a POST with the form as the body, and differ in the
    // path: only update adds the slug.
    void bookFormsGoOutAsMultipartPosts()
    {
        MultipartForm form;
        form.set(QStringLiteral("title"), QStringLiteral("Dune"));
        // The intended method travels as a form field, while the HTTP request itself remains a
        // POST, as checked below.
        form.set(QStringLiteral("_method"), QStringLiteral("PUT"));
        // The explicit length of 6 is needed because the data contains a zero byte: without it
        // QByteArray would stop there and keep 4 bytes.
        form.set(QStringLiteral("thumbnail"),
            MultipartForm::Value(FilePart{QStringLiteral("c.png"), QByteArray("\x89PNG\0\1", 6)}));
        server.enqueue(ScriptedReply::json(200, bookRecord));
        awaitTask(AdminBookService(settings()).update(form, QStringLiteral("dune")));
        const RecordedRequest r = server.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/api/admin/books/dune"));
        const QByteArray type = r.header("content-type");
        QVERIFY(type.startsWith("multipart/form-data; boundary="));
        // The boundary can differ from request to request, so it is read from the header, after
        // the "=", and the form is encoded again with it to get the expected bytes.
        QCOMPARE(r.body, form.encode(type.mid(type.indexOf('=') + 1)));

        server.enqueue(ScriptedReply::json(200, bookRecord));
        awaitTask(AdminBookService(settings()).create(form));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(server.lastRequest().path, QByteArray("/api/admin/books"));
    }

    // The sent author is "Typed" without an id and the reply says "Stored" with id 9, so the
    // checks fail if create() hands back its argument instead of the decoded reply.
    void adminRecordIsTheServicesOne()
    {
        server.enqueue(ScriptedReply::json(200,
            R"({"data":{"id":9,"name":"Stored","slug":"stored","books":{"current_page":1,"total_page":1,"total_records":0,"data":[]}}})"));
        Author sent;
        sent.name = QStringLiteral("Typed");
        const Author stored = awaitTask(AdminAuthorService(settings()).create(sent));
        QCOMPARE(stored.id, std::optional<int>(9));
        QCOMPARE(stored.name, std::optional<QString>("Stored"));
        QCOMPARE(stored.books->records.size(), size_t(0));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(EndpointsTest)
#include "tst_endpoints.moc"
