// Every shared state holder when the service ends the session (a 401) in the middle
// of one of its operations: the sign-in screen takes over, so the holder must come
// to rest without publishing a failure that some screen would show as a card.
#include "cubit/holder_scope.h"
#include "fake_server.h"
#include "session_fixture.h"
#include "state_recorder.h"
#include "task_helpers.h"

#include <QtTest>
#include <functional>
#include <map>

namespace {

// What one holder did while its operation met the ended session.
struct Ending {
    // Lets the test tell an operation that started and was cut short from one that did nothing.
    size_t published = 0;
    bool publishedFailure = false;
    bool atRest = false;  // back in its initial record: nothing loading, no message
};

// Builds a fresh holder, records it from before the operation and waits for the operation to
// finish. The operation must return a task for awaitTask, and isFailure receives the whole state
// variant. The holder and recorder are gone on return, so the findings are copied into the Ending.
template <class C, class Operation, class IsFailure>
Ending endSessionDuring(const ServiceSettings& settings, Operation operation, IsFailure isFailure)
{
    C cubit(settings);
    StateRecorder recorder(cubit);
    awaitTask(operation(cubit));
    Ending ending;
    ending.published = recorder.states.size();
    // Looks at every published state and not just the last one, since a failure that was quickly
    // replaced would still have been shown.
    for (const auto& state : recorder.states)
        ending.publishedFailure = ending.publishedFailure || isFailure(state);
    // Relies on the initial record being the first alternative of each holder's state variant;
    // reordering such a variant would break this check.
    ending.atRest = cubit.state().index() == 0;
    return ending;
}

// A predicate for holders whose failure is a state type of its own. The lambda is generic, so one
// form fits the different variants.
template <class Kind> auto holdsKind()
{
    return [](const auto& state) { return std::holds_alternative<Kind>(state); };
}

// A predicate for list holders, where a failure is a status inside the data record. get_if returns
// null for the other alternatives, so the initial record counts as no failure.
template <class Data> auto listFailed()
{
    return [](const auto& state) {
        const auto* data = std::get_if<Data>(&state);
        return data && data->status == StatusWidget::FAILURE;
    };
}

// Works for the administration holders through their own Key and States types: books, categories,
// authors and publishers are shown by slug, users and lends by number.
template <class C> Ending endAdminShow(const ServiceSettings& settings, typename C::Key key)
{
    return endSessionDuring<C>(
        settings, [key](C& c) { return c.show(key); }, holdsKind<typename C::States::Failure>());
}

User newReader()
{
    User user;
    user.name = QStringLiteral("Ann");
    user.email = QStringLiteral("ann@x.io");
    user.address = QStringLiteral("Elm 1");
    return user;
}

Lend someLend()
{
    Lend lend;
    lend.startDate = QStringLiteral("2024-01-01 00:00:00.000");
    lend.finishDate = QStringLiteral("2024-01-08 00:00:00.000");
    return lend;
}

using Run = std::function<Ending(const ServiceSettings&)>;

// One operation of every holder family that sends a request.
const std::map<QString, Run>& operations()
{
    // Built once and then shared by the data function, which lists the names, and the test, which
    // looks them up. The names are map keys, so each must be unique: a second entry with the same
    // name would be dropped without notice.
    static const std::map<QString, Run> table{
        {QStringLiteral("account: reset code"),
            [](const ServiceSettings& s) {
                return endSessionDuring<AuthenticationCubit>(
                    s, [](auto& c) { return c.sendOtp(QStringLiteral("ann@x.io")); },
                    holdsKind<AuthenticationFailure>());
            }},
        {QStringLiteral("account: password reset"),
            [](const ServiceSettings& s) {
                return endSessionDuring<AuthenticationCubit>(
                    s,
                    [](auto& c) {
                        // The code has to be a whole number, because the holder refuses other text
                        // before sending anything and the 401 would not be reached.
                        return c.resetPassword(QStringLiteral("ann@x.io"), QStringLiteral("123456"),
                            QStringLiteral("password1"), QStringLiteral("password1"));
                    },
                    holdsKind<AuthenticationFailure>());
            }},
        {QStringLiteral("account: registration"),
            [](const ServiceSettings& s) {
                return endSessionDuring<AuthenticationCubit>(
                    s,
                    [](auto& c) {
                        return c.registerUser(QStringLiteral("password1"), QStringLiteral("password1"), newReader());
                    },
                    holdsKind<AuthenticationFailure>());
            }},
        {QStringLiteral("books: next page"),
            [](const ServiceSettings& s) {
                // Fetches straight from the initial record, without setStatePaginate first, so the
                // holder must be able to start from there.
                return endSessionDuring<BookCubit>(
                    s, [](auto& c) { return c.fetch(); }, listFailed<BookDataLoaded>());
            }},
        {QStringLiteral("books: search"),
            [](const ServiceSettings& s) {
                return endSessionDuring<BookCubit>(
                    s, [](auto& c) { return c.search(QStringLiteral("dune")); }, listFailed<BookDataLoaded>());
            }},
        {QStringLiteral("categories: next page"),
            [](const ServiceSettings& s) {
                return endSessionDuring<CategoryCubit>(
                    s, [](auto& c) { return c.fetch(); }, listFailed<CategoryDataLoaded>());
            }},
        {QStringLiteral("categories: one category"),
            [](const ServiceSettings& s) {
                return endSessionDuring<CategoryCubit>(
                    s, [](auto& c) { return c.show(QStringLiteral("novels")); }, listFailed<CategoryDataLoaded>());
            }},
        {QStringLiteral("lends: borrow"),
            [](const ServiceSettings& s) {
                // Borrowing has a failure type of its own, LendError, so the check is by kind and
                // not by status.
                return endSessionDuring<LendCubit>(
                    s, [](auto& c) { return c.store(someLend(), QStringLiteral("dune")); }, holdsKind<LendError>());
            }},
        {QStringLiteral("administration: book"),
            [](const ServiceSettings& s) { return endAdminShow<AdminBookCubit>(s, QStringLiteral("dune")); }},
        {QStringLiteral("administration: category"),
            [](const ServiceSettings& s) { return endAdminShow<AdminCategoryCubit>(s, QStringLiteral("novels")); }},
        {QStringLiteral("administration: author"),
            [](const ServiceSettings& s) { return endAdminShow<AdminAuthorCubit>(s, QStringLiteral("herbert")); }},
        {QStringLiteral("administration: publisher"),
            [](const ServiceSettings& s) { return endAdminShow<AdminPublisherCubit>(s, QStringLiteral("ace")); }},
        {QStringLiteral("administration: user"),
            [](const ServiceSettings& s) { return endAdminShow<AdminUserCubit>(s, 3); }},
        {QStringLiteral("administration: lend"),
            [](const ServiceSettings& s) { return endAdminShow<AdminLendCubit>(s, 3); }},
    };
    return table;
}

}  // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

    FakeServer m_server;
    int m_sessionEnded = 0;

private Q_SLOTS:
    void init()
    {
        useEmptySessionStore();
        m_server.reset();
        m_sessionEnded = 0;
    }

    // Makes one row per table entry. Only the name goes into the row; a new operation added to the
    // table is tested without further changes here.
    void holderComesToRestWithoutAFailure_data()
    {
        QTest::addColumn<QString>("operation");
        for (const auto& [name, run] : operations())
            QTest::newRow(qPrintable(name)) << name;
    }

    void holderComesToRestWithoutAFailure()
    {
        QFETCH(QString, operation);
        // Stored so that its absence at the end shows that the 401 cleared the session.
        awaitTask(SharedKeyValue().setToken(QStringLiteral("expired")));
        ServiceSettings settings = m_server.settings();
        settings.onSessionEnded = [this] { ++m_sessionEnded; };
        // One reply is queued, matching the single request that each operation is expected to
        // send.
        m_server.enqueue(ScriptedReply::json(401, R"({"meta":{"message":"Unauthenticated."}})"));

        // The rows come from the same table, so at() finds the name; an unknown one would throw.
        const Ending ending = operations().at(operation)(settings);

        // Exactly one request: a 401 is not followed by another try, and the session callback runs
        // once for it.
        QCOMPARE(m_server.requestCount(), 1);
        QCOMPARE(m_sessionEnded, 1);
        QVERIFY(!ending.publishedFailure);
        QVERIFY2(ending.atRest, "the holder must not stay loading");
        // The minimum is a loading state and the return to rest. It is a lower bound because the
        // holders may differ in how many states they publish.
        QVERIFY(ending.published >= 2);  // the operation did start, then ended
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
    }
};

// A core application is enough here, since the holders need an event loop but no window.
QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_session_end.moc"
