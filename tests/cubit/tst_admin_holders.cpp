/*
 * Runs the admin cubits against a scripted server and checks both the states they publish and the
 * requests they send. One template, runFamily, takes each family through the same store, update
 * and show steps, while the calls() overloads supply the typed arguments and storedRecord() the
 * reply bodies. Replies are queued before the operation that uses them, and a recorder attached to
 * the cubit collects what it publishes. The remaining tests pin down behaviour particular to one
 * family: exact request bodies, a failure raised before any request, and the end of a session.
 */
#include "cubit/holder_scope.h"
#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "session_fixture.h"
#include "state_recorder.h"
#include "task_helpers.h"

#include <QtTest>
#include <functional>

namespace {

// Starts with a comma because it is spliced in after the last member of a record that is still
// open.
const QByteArray withBooks = R"(,"books":{"current_page":1,"total_page":1,"total_records":0,"data":[]})";

// What the service sends back for each family: never the record that was sent.
QByteArray storedRecord(const QString& family)
{
    if (family == "book")
        return R"({"data":{"id":11,"title":"Stored","slug":"stored"}})";
    if (family == "user")
        return R"({"data":{"id":11,"name":"Stored","email":"s@x.io"}})";
    if (family == "lend")
        return R"({"data":{"id":11,"start_date":"stored","returned":false}})";
    // Serves category, author and publisher. The literal leaves both objects open, withBooks adds
    // one more member, and "}}" closes the record and then the envelope.
    return R"({"data":{"id":11,"name":"Stored","slug":"stored")" + withBooks + "}}";
}

// Both book and user are given a value before -> is used on them. The book has to be present,
// since a lend without one fails before a request is made.
Lend lendOfBook7()
{
    Lend l;
    l.book = Book{};
    l.book->id = 7;
    l.user = User{};
    l.user->id = 2;
    l.startDate = QStringLiteral("typed");
    return l;
}

// The store and update calls of each family, with records the form typed.
template <class C> struct Calls {
    // Each closure holds its own copy of the typed data and takes the cubit as an argument, so
    // runFamily decides which instance is driven and when.
    std::function<QCoro::Task<typename C::State>(C&)> store;
    std::function<QCoro::Task<typename C::State>(C&)> update;
    typename C::Key key;
};

// The pointer only selects the overload, as return types alone cannot. It is never dereferenced,
// so callers pass a null pointer cast to the cubit type.
Calls<AdminBookCubit> calls(AdminBookCubit*)
{
    MultipartForm form;
    form.set(QStringLiteral("title"), QStringLiteral("Typed"));
    return {[form](auto& c) { return c.store(form); },
        [form](auto& c) { return c.update(form, QStringLiteral("typed")); }, QStringLiteral("typed")};
}
template <class C> Calls<C> groupCalls()
{
    typename C::Record r;
    r.name = QStringLiteral("Typed");
    return {[r](auto& c) { return c.store(r); }, [r](auto& c) { return c.update(r, QStringLiteral("typed")); },
        QStringLiteral("typed")};
}
Calls<AdminCategoryCubit> calls(AdminCategoryCubit*)
{
    return groupCalls<AdminCategoryCubit>();
}
Calls<AdminAuthorCubit> calls(AdminAuthorCubit*)
{
    return groupCalls<AdminAuthorCubit>();
}
Calls<AdminPublisherCubit> calls(AdminPublisherCubit*)
{
    return groupCalls<AdminPublisherCubit>();
}
Calls<AdminUserCubit> calls(AdminUserCubit*)
{
    User u;
    u.name = QStringLiteral("Typed");
    u.email = QStringLiteral("t@x.io");
    // Creating passes the password twice; updating passes two empty optionals, meaning no password
    // is given. The key here is a number, not a slug.
    return {[u](auto& c) { return c.store(QStringLiteral("password1"), QStringLiteral("password1"), u); },
        [u](auto& c) { return c.update(3, std::optional<QString>(), std::optional<QString>(), u); }, 3};
}
Calls<AdminLendCubit> calls(AdminLendCubit*)
{
    return {[](auto& c) { return c.store(lendOfBook7()); }, [](auto& c) { return c.update(3, lendOfBook7()); }, 3};
}

}  // namespace

class AdminHoldersTest : public QObject {
    Q_OBJECT

    FakeServer server;

    ServiceSettings settings() { return server.settings(); }

    // The steps share one cubit and one recorder, so their order matters: each starts from the
    // state the previous one left. The recorder is cleared where an exact list of states is
    // compared again.
    template <class C> void runFamily(const QString& family)
    {
        using States = typename C::States;
        using State = typename C::State;
        C cubit(settings());
        StateRecorder rec(cubit);
        const Calls<C> c = calls(static_cast<C*>(nullptr));
        const size_t loading = kindOf<typename States::Loading, State>();

        // store: Loading, then Success with the service's record.
        server.enqueue(ScriptedReply::json(200, storedRecord(family)));
        awaitTask(c.store(cubit));
        QCOMPARE(rec.kinds(), (std::vector<size_t>{loading, kindOf<typename States::Success, State>()}));
        // The typed data never sets id 11, so finding it shows that the record came from the
        // reply.
        QCOMPARE(rec.template last<typename States::Success>().record.id, std::optional<int>(11));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));

        // update: Loading, then Success.
        server.enqueue(ScriptedReply::json(200, storedRecord(family)));
        awaitTask(c.update(cubit));
        QVERIFY(std::holds_alternative<typename States::Success>(cubit.state()));

        // show of an unknown record: Loading, then Failure with the not-found text.
        rec.states.clear();
        server.enqueue(ScriptedReply::json(404, R"({"meta":{"message":"Not here"}})"));
        awaitTask(cubit.show(c.key));
        QCOMPARE(rec.kinds(), (std::vector<size_t>{loading, kindOf<typename States::Failure, State>()}));
        // The reply says "Not here", yet the state carries "Not found": for a 404 the server's own
        // message is not shown.
        QCOMPARE(rec.template last<typename States::Failure>().message, QStringLiteral("Not found"));

        // From a Failure the next operation publishes Loading at once; two shows in
        // a row publish one Loading and both outcomes.
        rec.states.clear();
        ScriptedReply slow = ScriptedReply::json(200, storedRecord(family));
        slow.delayMs = 150;
        server.enqueue(slow);
        server.enqueue(ScriptedReply::json(500, R"({"meta":{"message":"later"}})"));
        // Taken as a baseline because the earlier steps have already added to the count.
        const int before = server.requestCount();
        auto first = cubit.show(c.key);
        // Nothing has been awaited yet, so Loading must be published during the call to show()
        // itself.
        QCOMPARE(rec.kinds(), std::vector<size_t>{loading});
        // The slow reply must go to the first request: wait until it has arrived.
        QTRY_COMPARE(server.requestCount(), before + 1);
        // The cubit is already in Loading, so this call adds no second one. Its 500 is not delayed
        // and arrives first; the 200 follows after about 150 ms, giving Loading, Failure, Loaded.
        auto second = cubit.show(c.key);
        // Each call completes with its own outcome, whatever the holder published since.
        QVERIFY(std::holds_alternative<typename States::Failure>(awaitTask(std::move(second))));
        QVERIFY(std::holds_alternative<typename States::Loaded>(awaitTask(std::move(first))));
        QCOMPARE(rec.kinds(),
            (std::vector<size_t>{
                loading, kindOf<typename States::Failure, State>(), kindOf<typename States::Loaded, State>()}));
        QCOMPARE(rec.template last<typename States::Loaded>().record.id, std::optional<int>(11));

        // A reply the record mapping refuses is a Failure with its own text.
        server.enqueue(ScriptedReply::json(200, R"({"data":[]})"));
        // The status is 200 but "data" is an array instead of an object, so this failure comes
        // from mapping the record, not from the HTTP status.
        awaitTask(cubit.show(c.key));
        QVERIFY(!std::get<typename States::Failure>(cubit.state()).message.isEmpty());
    }

private Q_SLOTS:
    void init()
    {
        // Every test and every data row starts without a stored session and with a request count
        // of zero, which the check for no requests relies on.
        useEmptySessionStore();
        server.clearRequests();
    }

    void family_data()
    {
        QTest::addColumn<QString>("family");
        // Each name must match a branch in family(), because a row without one would run no
        // checks. storedRecord() treats an unknown name as a group record.
        for (const char* f : {"book", "category", "author", "publisher", "user", "lend"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void family()
    {
        QFETCH(QString, family);
        if (family == "book")
            runFamily<AdminBookCubit>(family);
        if (family == "category")
            runFamily<AdminCategoryCubit>(family);
        if (family == "author")
            runFamily<AdminAuthorCubit>(family);
        if (family == "publisher")
            runFamily<AdminPublisherCubit>(family);
        if (family == "user")
            runFamily<AdminUserCubit>(family);
        if (family == "lend")
            runFamily<AdminLendCubit>(family);
    }

    void categoryUpdateSendsTheCategoryForm()
    {
        AdminCategoryCubit cubit(settings());
        CategoryModel c;
        c.id = 4;
        c.name = QStringLiteral("Poetry");
        server.enqueue(ScriptedReply::json(200, storedRecord("category")));
        awaitTask(cubit.update(c, QStringLiteral("poems")));
        QCOMPARE(server.lastRequest().method, QByteArray("PUT"));
        // The path takes the slug passed as the second argument, while the body carries the model
        // as it stands, with id 4 and unset fields written as null.
        QCOMPARE(server.lastRequest().path, QByteArray("/api/admin/categories/poems"));
        QCOMPARE(server.lastRequest().body,
            QByteArray(R"({"id":4,"name":"Poetry","slug":null,"books":null,"created_at":null,"updated_at":null})"));
    }

    void userUpdateWithoutPasswordSendsNoPasswordKeys()
    {
        AdminUserCubit cubit(settings());
        server.enqueue(ScriptedReply::json(200, storedRecord("user")));
        // The temporary holding the closures lives until the end of this statement, so it outlasts
        // the awaited call.
        awaitTask(calls(static_cast<AdminUserCubit*>(nullptr)).update(cubit));
        const QByteArray body = server.lastRequest().body;
        // Matches any key containing the word, so a confirmation key would be caught too.
        QVERIFY(!body.contains("password"));
        QVERIFY(body.endsWith(R"("role_id":null})"));
    }

    void lendWithoutBookFailsWithoutARequest()
    {
        AdminLendCubit cubit(settings());
        awaitTask(cubit.store(Lend{}));
        QCOMPARE(std::get<AdminLendFailure>(cubit.state()).message, QStringLiteral("Choose the book of the lend."));
        QCOMPARE(server.requestCount(), 0);
    }

    void sessionEndEndsTheLoading()
    {
        int navigations = 0;
        ServiceSettings s = settings();
        // Set before the cubit is built from these settings. The counter is declared ahead of the
        // cubit, so it outlives the reference captured here.
        s.onSessionEnded = [&] { ++navigations; };
        AdminBookCubit cubit(s);
        server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));
        awaitTask(cubit.show(QStringLiteral("dune")));
        // A 401 returns the cubit to Initial instead of Failure, so it does not stay in Loading,
        // and the callback runs exactly once.
        QVERIFY(std::holds_alternative<AdminBookInitial>(cubit.state()));
        QCOMPARE(navigations, 1);
    }
};

QTEST_GUILESS_MAIN(AdminHoldersTest)
#include "tst_admin_holders.moc"
