/*
 * Runs the book, category, lend and account holders against a scripted local HTTP server and
 * checks the states they publish, the requests they send and what the session store holds
 * afterwards. A test queues replies in the order the requests will come, or installs a responder
 * that picks by address, then runs an operation through awaitTask and inspects the holder, a
 * StateRecorder or the recorded requests. The place where a recorder is created matters, because
 * the expected sequences count from that point on. The server and the session counter are shared
 * by the test functions, so init() resets both, and the session store, before each one.
 */
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "held_secret_backend.h"
#include "session_fixture.h"
#include "state_recorder.h"
#include "task_helpers.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Writes one page of a book listing in the service's JSON, with records that carry only an id.
// bookPage(1, 3, 6, {1, 2}) gives current_page 1, total_page 3, total_records 6 and two records.
// The numbers are not checked against each other, so a test may announce 40 records and send four.
QByteArray bookPage(int current, int total, int totalRecords, std::initializer_list<int> ids)
{
    QByteArray list;
    // The comma goes in only once the list has content, so {1, 2} is joined by a single comma and
    // an empty id list leaves a valid empty array.
    for (int id : ids)
        list += (list.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id) + "}";
    return R"({"data":{"current_page":)" + QByteArray::number(current) + R"(,"total_page":)" + QByteArray::number(total)
        + R"(,"total_records":)" + QByteArray::number(totalRecords) + R"(,"data":[)" + list + "]}}";
}

// Reduces books to their ids so that content and order are compared in one step. A book without an
// id turns into -1, so it shows up as a mismatch instead of shortening the list.
std::vector<int> idsOf(const std::vector<Book>& books)
{
    std::vector<int> ids;
    for (const Book& b : books)
        ids.push_back(b.id.value_or(-1));
    return ids;
}

// Works only on runs where every recorded state is a BookDataLoaded: std::get throws on another
// alternative, such as BookInitial, and the test then fails with an exception.
std::vector<StatusWidget> statusesOf(const std::vector<BookState>& states)
{
    std::vector<StatusWidget> out;
    for (const auto& s : states)
        out.push_back(std::get<BookDataLoaded>(s).status);
    return out;
}

// The tests expect this message text to reach the holder's err unchanged when it comes with a 500.
const QByteArray serverDown = R"({"meta":{"message":"Service down"}})";

}  // namespace

class ReaderHoldersTest : public QObject {
    Q_OBJECT

    FakeServer server;
    // Raised by the callback that settings() installs; a test that ends the session expects
    // exactly one call.
    int sessionEnded = 0;

    // Takes the fake server's settings and adds the session callback. The callback captures this,
    // so a holder built from these settings must not outlive the test object; the holders here are
    // locals of a test function.
    ServiceSettings settings()
    {
        ServiceSettings s = server.settings();
        s.onSessionEnded = [this] { ++sessionEnded; };
        return s;
    }

    // The library by address: page 1 at once, page 2 after 300 ms (or failing then),
    // the book "dune" after bookDelayMs, a search at once.
    void answerLibrary(bool pageTwoFails, int bookDelayMs)
    {
        // Both parameters are captured by value because the responder runs after answerLibrary has
        // returned. Choosing the reply by request rather than by queue position keeps the answers
        // right when requests overlap and their order is not fixed.
        server.setResponder([pageTwoFails, bookDelayMs](const RecordedRequest& request) {
            if (request.path == "/api/books/dune") {
                ScriptedReply book = ScriptedReply::json(200, R"({"data":{"id":42,"slug":"dune","title":"Dune"}})");
                book.delayMs = bookDelayMs;
                return book;
            }
            if (request.path.startsWith("/api/books/search/"))
                return ScriptedReply::json(200, bookPage(1, 1, 3, {7, 8, 9}));
            // Only the start of the query is compared, since the page number is followed by the
            // limit, as in page=2&limit=20.
            if (request.query.startsWith("page=2")) {
                // The delay leaves time for a test to start another operation while page two is
                // still on its way, in the failing case as well as in the good one.
                ScriptedReply page = pageTwoFails ? ScriptedReply::json(500, serverDown)
                                                  : ScriptedReply::json(200, bookPage(2, 3, 6, {3, 4}));
                page.delayMs = 300;
                return page;
            }
            // Whatever the earlier branches did not take is answered as page one of three, so
            // those checks have to come first.
            return ScriptedReply::json(200, bookPage(1, 3, 6, {1, 2}));
        });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The tests
    // compare absolute request counts and look for missing tokens, so leftovers from an earlier
    // test would change their results.
    void init()
    {
        useEmptySessionStore();
        server.reset();
        sessionEnded = 0;
    }

    // ---- the holder scope -------------------------------------------------

    void scopeCreatesEachHolderOnceAndOnlyWhenAsked()
    {
        HolderScope scope(settings());
        // Asked before the first get, to show that has() only looks and does not create the
        // holder.
        QVERIFY(!scope.has<BookCubit>());
        BookCubit& first = scope.get<BookCubit>();
        // Comparing addresses shows that the second get returns the same object and not an equal
        // copy.
        QCOMPARE(&scope.get<BookCubit>(), &first);
        QVERIFY(std::holds_alternative<BookInitial>(first.state()));
        QVERIFY(scope.has<BookCubit>());
        // Creating the book holder must not bring its neighbours into being.
        QVERIFY(!scope.has<AdminLendCubit>());
        QVERIFY(!scope.has<AuthenticationCubit>());
        QVERIFY(std::holds_alternative<AdminLendInitial>(scope.get<AdminLendCubit>().state()));
    }

    // ---- the book list ----------------------------------------------------

    void pagesThroughThreePagesAndStopsAtTheLast()
    {
        BookCubit cubit(settings());
        StateRecorder rec(cubit);
        // Publishes the empty INITIAL record that heads the expected sequence; the recorder is
        // attached before it for that reason.
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200, bookPage(1, 3, 6, {1, 2})));
        server.enqueue(ScriptedReply::json(200, bookPage(2, 3, 6, {3, 4})));
        server.enqueue(ScriptedReply::json(200, bookPage(3, 3, 6, {5, 6})));
        for (int i = 0; i < 3; ++i)
            awaitTask(cubit.fetch());

        using S = StatusWidget;
        // The first fetch passes through LOAD, while later ones use LOADMORE because there is
        // already a list to keep on show. Three fetches therefore add three pairs after INITIAL.
        QCOMPARE(statusesOf(rec.states),
            (std::vector<S>{S::INITIAL, S::LOAD, S::SUCCESS, S::LOADMORE, S::SUCCESS, S::LOADMORE, S::SUCCESS}));
        const auto& last = rec.last<BookDataLoaded>();
        QCOMPARE(idsOf(last.books()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(!last.loadMore);
        // Index 2 is the first SUCCESS, after INITIAL and LOAD. Page 1 of 3 leaves more to load,
        // while the last record, page 3 of 3, does not.
        QVERIFY(std::get<BookDataLoaded>(rec.states[2]).loadMore);
        const auto requests = server.requests();
        QCOMPARE(requests.size(), size_t(3));
        QCOMPARE(requests[2].query, QByteArray("page=3&limit=20"));

        // The count is taken before a fourth fetch, which must neither send a request nor publish
        // a state now that the last page is in.
        const size_t published = rec.states.size();
        awaitTask(cubit.fetch());
        QCOMPARE(server.requestCount(), 3);
        QCOMPARE(rec.states.size(), published);
    }

    void emptyFirstPageEndsPaging()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        // An empty library reports page 1 of 0. The holder has to read this as the end, or each
        // further fetch would ask again; the second fetch below leaves the request count at 1.
        server.enqueue(ScriptedReply::json(200, bookPage(1, 0, 0, {})));
        awaitTask(cubit.fetch());
        QVERIFY(!cubit.current().loadMore);
        awaitTask(cubit.fetch());
        QCOMPARE(server.requestCount(), 1);
    }

    void noSecondLoadWhileOneRuns()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        ScriptedReply slow = ScriptedReply::json(200, bookPage(1, 2, 4, {1, 2}));
        // Keeps the first request open long enough for the second fetch to meet it.
        slow.delayMs = 300;
        server.enqueue(slow);
        // The task is kept and not awaited yet. The fetch starts running at the call, so the
        // status is already LOAD on the next line.
        auto running = cubit.fetch();
        QCOMPARE(cubit.current().status, StatusWidget::LOAD);
        // Attached after LOAD was published, so whatever it records before the first task is
        // awaited would come from the second fetch.
        StateRecorder rec(cubit);
        awaitTask(cubit.fetch());
        QVERIFY(rec.states.empty());
        awaitTask(std::move(running));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(cubit.current().status, StatusWidget::SUCCESS);
    }

    void failureKeepsTheListAndTheNextSuccessDropsTheMessage()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200, bookPage(1, 3, 6, {1, 2})));
        // Replies are used in order: page one, a failing page two, then the page two that answers
        // the retry.
        server.enqueue(ScriptedReply::json(500, serverDown));
        server.enqueue(ScriptedReply::json(200, bookPage(2, 3, 6, {3, 4})));
        awaitTask(cubit.fetch());
        awaitTask(cubit.fetch());
        // A copy, so that the checks below describe the failed state as a whole.
        BookDataLoaded failed = cubit.current();
        QCOMPARE(failed.status, StatusWidget::FAILURE);
        QCOMPARE(failed.err, std::optional<QString>("Service down"));
        QCOMPARE(idsOf(failed.books()), (std::vector<int>{1, 2}));
        // Paging stays open after a failure; otherwise the next fetch would do nothing and the
        // list could not recover.
        QVERIFY(failed.loadMore);

        awaitTask(cubit.fetch());
        // The failed attempt does not advance the page number: the requests ask for pages 1, 2 and
        // 2 again, and the retry appends {3, 4} to {1, 2} with no gap or repeat.
        QCOMPARE(server.lastRequest().query, QByteArray("page=2&limit=20"));
        QCOMPARE(cubit.current().status, StatusWidget::SUCCESS);
        QVERIFY(!cubit.current().err);
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{1, 2, 3, 4}));
    }

    void searchReplacesTheList()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200, bookPage(1, 2, 40, {1, 2, 3, 4})));
        awaitTask(cubit.fetch());
        // Attached after the first page so that only the states of the search are recorded.
        StateRecorder rec(cubit);
        server.enqueue(ScriptedReply::json(200, bookPage(1, 1, 3, {7, 8, 9})));
        awaitTask(cubit.search(QStringLiteral("dune")));
        QCOMPARE(server.lastRequest().path, QByteArray("/api/books/search/dune"));
        // A search sends both parameter names without values, unlike a fetch, which sends
        // page=2&limit=20.
        QCOMPARE(server.lastRequest().query, QByteArray("page&limit"));
        // A search publishes LOAD and not LOADMORE although a list is present, because its result
        // replaces that list instead of extending it.
        QCOMPARE(statusesOf(rec.states), (std::vector<StatusWidget>{StatusWidget::LOAD, StatusWidget::SUCCESS}));
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{7, 8, 9}));
        QVERIFY(!cubit.current().loadMore);

        // A failed search leaves the earlier result in place, just as a failed page does.
        server.enqueue(ScriptedReply::json(500, serverDown));
        awaitTask(cubit.search(QStringLiteral("zzz")));
        QCOMPARE(cubit.current().status, StatusWidget::FAILURE);
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{7, 8, 9}));
    }

    void showReturnsAtOnceAndHoldsTheOneBook()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200, bookPage(1, 2, 4, {1, 2})));
        awaitTask(cubit.fetch());
        ScriptedReply book = ScriptedReply::json(200, R"({"data":{"id":42,"slug":"dune","title":"Dune"}})");
        book.delayMs = 100;
        server.enqueue(book);
        // Called without awaiting anything, so the next lines see the holder while the reply is
        // still 100 ms away: loading, with the old list intact.
        cubit.show(QStringLiteral("dune"));
        QCOMPARE(cubit.current().status, StatusWidget::LOAD);
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{1, 2}));
        // QTRY_COMPARE keeps the event loop turning until the value matches or its time runs out,
        // which lets the delayed reply arrive.
        QTRY_COMPARE(cubit.current().status, StatusWidget::SUCCESS);
        QCOMPARE(idsOf(cubit.current().books()), std::vector<int>{42});
        // The one book is wrapped as a complete single-page list, so readers of the list need no
        // special case. The comparison covers the whole Pagination and not just its records.
        QCOMPARE(cubit.current().pagination, (Pagination<Book>{1, 1, 0, {cubit.current().books().front()}}));
        QVERIFY(!cubit.current().loadMore);
    }

    void showOfAnUnknownBookFails()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200, bookPage(1, 2, 4, {1, 2})));
        awaitTask(cubit.fetch());
        server.enqueue(ScriptedReply::json(404, R"({"meta":{"message":"Book not found"}})"));
        cubit.show(QStringLiteral("nope"));
        QTRY_COMPARE(cubit.current().status, StatusWidget::FAILURE);
        // For a 404 the holder publishes its own wording: the body says "Book not found", yet err
        // is "Not found".
        QCOMPARE(cubit.current().err, std::optional<QString>("Not found"));
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{1, 2}));
    }

    // The list is shared by the screens: a reply that comes back after a later
    // operation (or a reset) began is dropped, so no screen shows another's records
    // or a failure of a request it never made.
    void aPageStillLoadingWhenABookIsOpenedIsDropped()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        answerLibrary(/*pageTwoFails=*/false, /*bookDelayMs=*/0);
        awaitTask(cubit.fetch());
        auto paging = cubit.fetch();  // page 2, slow
        cubit.show(QStringLiteral("dune"));
        QTRY_COMPARE(cubit.current().status, StatusWidget::SUCCESS);
        // Page two must have come back before the final checks, otherwise they would pass merely
        // because the late reply had not landed yet.
        awaitTask(std::move(paging));
        // Page one, page two and the book: the page request was really sent, and only its result
        // was discarded.
        QCOMPARE(server.requestCount(), 3);
        QCOMPARE(cubit.current().status, StatusWidget::SUCCESS);
        QCOMPARE(idsOf(cubit.current().books()), std::vector<int>{42});
    }
    void aBookArrivingAfterTheListWasStartedAgainIsDropped()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        answerLibrary(false, /*bookDelayMs=*/300);
        cubit.show(QStringLiteral("dune"));  // left before it arrives
        // Starting the list again makes the pending show outdated, even though no other request
        // has been sent at this moment.
        cubit.setStatePaginate();
        awaitTask(cubit.fetch());
        QTRY_COMPARE(server.requestCount(), 2);
        // Waits well past the book's 300 ms delay, so a reply that was wrongly applied would have
        // replaced {1, 2} with {42} by now.
        QTest::qWait(600);
        QCOMPARE(cubit.current().status, StatusWidget::SUCCESS);
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{1, 2}));
        QVERIFY(cubit.current().loadMore);
    }
    void aPageFailingAfterASearchIsDropped()
    {
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        answerLibrary(/*pageTwoFails=*/true, 0);
        awaitTask(cubit.fetch());
        auto paging = cubit.fetch();  // page 2, slow, fails
        // The search is answered at once and finishes first; the page fails about 300 ms after its
        // request, when the search result is already on show.
        awaitTask(cubit.search(QStringLiteral("dune")));
        awaitTask(std::move(paging));
        QCOMPARE(cubit.current().status, StatusWidget::SUCCESS);
        // Neither the status nor the message of the outdated failure may leak into the search
        // result.
        QVERIFY(!cubit.current().err);
        QCOMPARE(idsOf(cubit.current().books()), (std::vector<int>{7, 8, 9}));
    }

    void equalRecordsArePublishedOnce()
    {
        BookCubit cubit(settings());
        StateRecorder rec(cubit);
        cubit.setStatePaginate();
        // The second call produces a record equal to the current one, so it is not published and
        // the recorder stays at one state.
        cubit.setStatePaginate();
        QCOMPARE(rec.states.size(), size_t(1));
    }

    void sessionEndNeverLeavesTheListLoading()
    {
        // A token has to be stored first, so that its absence at the end shows that the 401
        // removed it.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("expired")));
        BookCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        awaitTask(cubit.fetch());
        // The holder goes back to its initial record instead of staying in LOAD or publishing a
        // failure, and the session callback runs once.
        QVERIFY(std::holds_alternative<BookInitial>(cubit.state()));
        QCOMPARE(sessionEnded, 1);
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }

    void timeoutNeverLeavesTheListLoading()
    {
        ServiceSettings s = settings();
        // Changed on a copy of the settings before the holder is built; it keeps the test short,
        // and the same figure appears in the expected message.
        s.receiveTimeout = 200ms;
        BookCubit cubit(s);
        cubit.setStatePaginate();
        // The request gets no answer at all, so only the receive timeout can end the fetch.
        server.enqueue(ScriptedReply::silent());
        awaitTask(cubit.fetch());
        QCOMPARE(cubit.current().err, std::optional<QString>("Receiving data timeout[200ms]"));
    }

    // ---- categories -------------------------------------------------------

    void categoryShowPagesWithTheServicesTotal()
    {
        CategoryCubit cubit(settings());
        StateRecorder rec(cubit);
        cubit.setStatePaginate();
        // The paging fields sit inside the category's books object. The total of 45 is far above
        // the three books sent, so a holder that counted records itself would be caught.
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"id":1,"name":"Fantasy","slug":"fantasy","books":{"current_page":1,"total_page":2,
            "total_records":45,"data":[{"id":1},{"id":2}]}}})"));
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"id":1,"name":"Fantasy","slug":"fantasy","books":{"current_page":2,"total_page":2,
            "total_records":45,"data":[{"id":3}]}}})"));
        awaitTask(cubit.show(QStringLiteral("fantasy")));
        QCOMPARE(server.lastRequest().query, QByteArray("page=1"));
        // The pagination is a variant; after show() it holds books, and std::get throws if it
        // holds something else.
        auto first = std::get<Pagination<Book>>(cubit.current().pagination);
        QCOMPARE(first.currentPage, 1);
        QCOMPARE(first.totalRecords, 45);
        QCOMPARE(idsOf(first.records), (std::vector<int>{1, 2}));
        QVERIFY(cubit.current().loadMore);

        // Repeating the call with the same slug asks for the next page and appends it: {1, 2} and
        // {3} become {1, 2, 3}, while the category itself is still listed once.
        awaitTask(cubit.show(QStringLiteral("fantasy")));
        QCOMPARE(server.lastRequest().query, QByteArray("page=2"));
        auto second = std::get<Pagination<Book>>(cubit.current().pagination);
        QCOMPARE(second.currentPage, 2);
        QCOMPARE(second.totalPage, 2);
        QCOMPARE(second.totalRecords, 45);
        QCOMPARE(idsOf(second.records), (std::vector<int>{1, 2, 3}));
        QCOMPARE(cubit.current().categories().size(), size_t(1));
        QCOMPARE(cubit.current().categories()[0].slug, std::optional<QString>("fantasy"));
        QVERIFY(!cubit.current().loadMore);

        using S = StatusWidget;
        std::vector<S> statuses;
        for (const auto& s : rec.states)
            statuses.push_back(std::get<CategoryDataLoaded>(s).status);
        QCOMPARE(statuses, (std::vector<S>{S::INITIAL, S::LOAD, S::SUCCESS, S::LOADMORE, S::SUCCESS}));

        // Page 2 of 2 was the last, so a third call sends nothing and the count stays at 2.
        awaitTask(cubit.show(QStringLiteral("fantasy")));
        QCOMPARE(server.requestCount(), 2);
    }

    void categoryShowWithoutBooksFails()
    {
        CategoryCubit cubit(settings());
        cubit.setStatePaginate();
        // The reply is a 200 with a valid category but no books, so there is nothing to page
        // through. It must end as a failure whose message names the missing field.
        server.enqueue(ScriptedReply::json(200, R"({"data":{"id":1,"name":"Fantasy","slug":"fantasy"}})"));
        awaitTask(cubit.show(QStringLiteral("fantasy")));
        QCOMPARE(cubit.current().status, StatusWidget::FAILURE);
        QVERIFY(cubit.current().err->contains(QStringLiteral("books")));
    }

    void categoryListAppendsAfterTheFirstPage()
    {
        CategoryCubit cubit(settings());
        cubit.setStatePaginate();
        server.enqueue(ScriptedReply::json(200,
            R"({"data":{"current_page":1,"total_page":2,"total_records":2,"data":[{"name":"A","slug":"a","books":[]}]}})"));
        server.enqueue(ScriptedReply::json(200,
            R"({"data":{"current_page":2,"total_page":2,"total_records":2,"data":[{"name":"B","slug":"b","books":[{"id":1}]}]}})"));
        // Two fetches take the two queued pages in turn; category "b" must land after "a", and
        // page 2 of 2 closes paging.
        awaitTask(cubit.fetch());
        awaitTask(cubit.fetch());
        QCOMPARE(cubit.current().categories().size(), size_t(2));
        QCOMPARE(cubit.current().categories()[1].books->totalRecords, 5);
        QVERIFY(!cubit.current().loadMore);
    }

    // ---- borrowing --------------------------------------------------------

    void lendStorePublishesTheCreatedLend()
    {
        LendCubit cubit(settings());
        StateRecorder rec(cubit);
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"id":9,"start_date":"2024-01-01","finish_date":"2024-01-08","returned":false}})"));
        Lend lend;
        lend.startDate = QStringLiteral("2024-01-01 00:00:00.000");
        awaitTask(cubit.store(lend, QStringLiteral("dune")));
        // Compares only which alternatives were published, by their index in the variant, and
        // leaves their contents to the checks below.
        QCOMPARE(
            rec.kinds(), (std::vector<size_t>{kindOf<LendLoading, LendState>(), kindOf<LendSuccess, LendState>()}));
        const auto& success = rec.last<LendSuccess>();
        QCOMPARE(success.lends.size(), size_t(1));
        QCOMPARE(success.lends[0].id, std::optional<int>(9));
        // The new lend is published as a list of one with a matching total.
        QCOMPARE(success.pagination.totalRecords, 1);

        // A 422 lists its messages per field; the text of the field's first entry becomes the
        // message of the LendError.
        server.enqueue(
            ScriptedReply::json(422, R"({"error":{"finish_date":["The finish date must be after the start date."]}})"));
        awaitTask(cubit.store(lend, QStringLiteral("dune")));
        QCOMPARE(rec.last<LendError>().message, QStringLiteral("The finish date must be after the start date."));
    }

    // ---- the account ------------------------------------------------------

    void signInPhases_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty failure text marks the row as a successful sign-in; the test branches on that.
        QTest::addColumn<QString>("failure");
        // The body's own message is "x", so the expected text can only come from the client's
        // handling of a 401 during sign-in.
        QTest::newRow("wrong password") << 401 << QByteArray(R"({"meta":{"message":"x"}})")
                                        << "Incorrect email or password";
        QTest::newRow("signed in")
            << 200
            << QByteArray(
                   R"({"data":{"user":{"id":1,"name":"Ada","email":"a@b.c","role":{"name":"admin"}},"token":"t"}})")
            << "";
    }

    void signInPhases()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        AuthenticationCubit cubit(settings());
        StateRecorder rec(cubit);
        server.enqueue(ScriptedReply::json(status, body));
        awaitTask(cubit.login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        // One loading state and one outcome, with nothing published in between.
        QCOMPARE(rec.states.size(), size_t(2));
        QVERIFY(std::holds_alternative<AuthenticationLoadDialog>(rec.states[0]));
        if (failure.isEmpty()) {
            QVERIFY(rec.last<AuthenticationLoggedIn>().user.isAdmin());
            // The token is kept after a successful sign-in only; the other branch checks that a
            // refused one leaves none.
            QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("t"));
        } else {
            QCOMPARE(rec.last<AuthenticationFailure>().message, failure);
            QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        }
    }

    // A keyring that takes its time (waiting to be unlocked) does not hold up signing in.
    void signedInWhileTheKeyringWriteIsStillHeld()
    {
        auto held = std::make_shared<HeldSecretBackend>();
        // Installed before login so that the token write goes to the backend that holds it back.
        // The test keeps its own pointer to look at that backend and release it.
        SharedKeyValue::useSecretBackend(held);
        AuthenticationCubit cubit(settings());
        StateRecorder rec(cubit);
        server.enqueue(ScriptedReply::json(
            200, R"({"data":{"user":{"id":1,"name":"Ada","email":"a@b.c","role":{"name":"user"}},"token":"t"}})"));
        // Not awaited: the point is that the signed-in state appears while the keyring write is
        // still pending.
        cubit.login(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<AuthenticationLoggedIn>(cubit.state()), 3000);
        QCOMPARE(held->heldWrites(), 1);
        // The token can be read back although its write is still held, so callers see it at once.
        QCOMPARE(awaitTask(SharedKeyValue().getToken()).value_or(""), QStringLiteral("t"));
        QCOMPARE(awaitTask(SharedKeyValue().getUser()).value_or(User{}).name.value_or(""), QStringLiteral("Ada"));
        // The order matters: release the write, wait until pending secrets have settled, and only
        // then look for the token in the backend.
        held->release();
        awaitTask(SharedKeyValue::secretsSettled());
        QCOMPARE(held->stored("TOKEN").value_or(""), QStringLiteral("t"));
    }

    void registrationSendsTheFormAndSignsNobodyIn()
    {
        AuthenticationCubit cubit(settings());
        server.enqueue(ScriptedReply::json(201, R"({"data":null})"));
        User user;
        user.name = QStringLiteral("Ada");
        user.email = QStringLiteral("a@b.c");
        user.address = QStringLiteral("Elm 1");
        // The role is filled in on purpose. It is missing from the expected body below, so a
        // registration cannot ask for admin rights.
        user.role = Role{1, QStringLiteral("admin"), {}, {}};
        awaitTask(cubit.registerUser(QStringLiteral("password1"), QStringLiteral("password1"), user));
        QVERIFY(cubit.holds<AuthenticationHasRegistered>());
        // Compared byte for byte, so the order of the keys and the left-out fields count too.
        QCOMPARE(server.lastRequest().body,
            QByteArray(
                R"({"name":"Ada","email":"a@b.c","address":"Elm 1","password":"password1","password_confirmation":"password1"})"));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));

        // Two fields are refused at once; the published message is the one for the email.
        server.enqueue(ScriptedReply::json(
            422, R"({"error":{"email":["The email has already been taken."],"password":["Too short"]}})"));
        awaitTask(cubit.registerUser(QStringLiteral("p"), QStringLiteral("p"), user));
        QCOMPARE(std::get<AuthenticationFailure>(cubit.state()).message,
            QStringLiteral("The email has already been taken."));
    }

    void resetCodeMustBeAWholeNumber()
    {
        AuthenticationCubit cubit(settings());
        StateRecorder rec(cubit);
        // "12a456" starts with digits but is not a whole number. It is refused before a request is
        // sent, so the request count stays 0.
        awaitTask(cubit.resetPassword(
            QStringLiteral("a@b.c"), QStringLiteral("12a456"), QStringLiteral("newpass1"), QStringLiteral("newpass1")));
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(rec.last<AuthenticationFailure>().message, AuthenticationCubit::invalidCodeMessage);

        server.enqueue(ScriptedReply::json(200, R"({"data":null})"));
        awaitTask(cubit.resetPassword(
            QStringLiteral("a@b.c"), QStringLiteral("012345"), QStringLiteral("newpass1"), QStringLiteral("newpass1")));
        // The code travels as a JSON number, so "012345" is sent as 12345 without its leading
        // zero.
        QCOMPARE(server.lastRequest().body,
            QByteArray(R"({"email":"a@b.c","otp":12345,"password":"newpass1","password_confirmation":"newpass1"})"));
        QVERIFY(cubit.holds<AuthenticationHasReset>());
    }

    void sendOtpPublishesSuccess()
    {
        AuthenticationCubit cubit(settings());
        server.enqueue(ScriptedReply::json(200, R"({"data":null})"));
        awaitTask(cubit.sendOtp(QStringLiteral("a@b.c")));
        // The body carries the address alone, and the reply's null data still counts as success.
        QCOMPARE(server.lastRequest().body, QByteArray(R"({"email":"a@b.c"})"));
        QVERIFY(cubit.holds<AuthenticationSuccess>());
    }

    void logoutWithTheServiceDownStillSignsOut()
    {
        // Token and user are both stored first, so that the final checks prove a removal.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("t")));
        User u;
        u.name = QStringLiteral("A");
        u.email = QStringLiteral("a@b.c");
        awaitTask(SharedKeyValue().setUser(u));

        ServiceSettings down = settings();
        // Points the holder away from the fake server to a loopback port where no service is
        // expected to listen, so the logout request fails.
        down.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1/api/"));
        AuthenticationCubit cubit(down);
        StateRecorder rec(cubit);
        awaitTask(cubit.logout());
        // The second logout finds nothing stored and must still run through the same states.
        awaitTask(cubit.logout());
        // These are indexes into the authentication state variant. Each logout adds the pair 1, 4,
        // so the second one neither stalls nor ends differently.
        QCOMPARE(rec.kinds(), (std::vector<size_t>{1, 4, 1, 4}));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        QVERIFY(!awaitTask(SharedKeyValue().getUser()));
    }
};

// Runs the slots under a QCoreApplication, which supplies the event loop for network and timers
// without a display. The moc include below is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(ReaderHoldersTest)
#include "tst_reader_holders.moc"
