#include "database/shared_key_value.h"

#include "database/keychain_secret_backend.h"
#include "database/secret_backend.h"
#include "database/settings_file.h"

#include <QCoroSignal>
#include <QObject>
#include <QSettings>
#include <coroutine>
#include <deque>
#include <functional>
#include <vector>

namespace {

const QString tokenKey = QStringLiteral("TOKEN");
const QString userKey = QStringLiteral("USER");
const QString rootKey = QStringLiteral("session/apiRoot");

// Writes and removals in one secret store run one after another, in the order they
// were asked for: a slow write (a keyring waiting to be unlocked) can never land after
// the sign-out that followed it. Nobody waits for a write; a removal's caller waits
// for its own turn.
struct SecretQueue {
    using Operation = std::function<QCoro::Task<void>()>;

    explicit SecretQueue(std::shared_ptr<SecretBackend> backend)
        : backend(std::move(backend))
    {
    }

    const std::shared_ptr<SecretBackend> backend;
    std::deque<Operation> pending;
    bool running = false;
    quint64 queued = 0;  // operations asked for so far
    quint64 finished = 0;  // operations done so far
    // Coroutines waiting for an operation: resumed as soon as it is done. (Not a
    // signal awaited with qCoro: that resumes through a queued call, and two operations
    // finishing one after the other would resume a waiter that has already gone.)
    std::vector<std::pair<quint64, std::coroutine_handle<>>> waiters;

    // Completes once the operation with this ticket (and every one before it) is done.
    struct Turn {
        SecretQueue& queue;
        quint64 ticket;
        bool await_ready() const noexcept { return queue.finished >= ticket; }
        void await_suspend(std::coroutine_handle<> waiting) { queue.waiters.emplace_back(ticket, waiting); }
        void await_resume() const noexcept { }
    };
    Turn waitFor(quint64 ticket) { return Turn{*this, ticket}; }

    void resumeWaiters()
    {
        std::vector<std::coroutine_handle<>> ready;
        std::erase_if(waiters, [&](const auto& waiter) {
            if (waiter.first > finished)
                return false;
            ready.push_back(waiter.second);
            return true;
        });
        for (std::coroutine_handle<> waiting : ready)
            waiting.resume();
    }
};

// Started without being awaited: it catches everything itself. Holds its queue, which
// outlives a change of secret store while it runs.
QCoro::Task<void> runPending(std::shared_ptr<SecretQueue> queue)
{
    queue->running = true;
    while (!queue->pending.empty()) {
        SecretQueue::Operation operation = std::move(queue->pending.front());
        queue->pending.pop_front();
        try {
            auto step = operation();
            co_await std::move(step);
        } catch (...) {
            // Nobody waits for the outcome: a failed removal leaves the memory copy empty.
        }
        ++queue->finished;
        queue->resumeWaiters();
    }
    queue->running = false;
}

// Returns the operation's ticket, for SecretQueue::waitFor.
quint64 enqueue(const std::shared_ptr<SecretQueue>& queue, SecretQueue::Operation operation)
{
    queue->pending.push_back(std::move(operation));
    const quint64 ticket = ++queue->queued;
    if (!queue->running)
        runPending(queue);
    return ticket;
}

// The one store of the process.
struct SessionStore : QObject {
    Q_OBJECT
public:
    std::shared_ptr<SecretQueue> secrets
        = std::make_shared<SecretQueue>(std::make_shared<KeychainSecretBackend>(QStringLiteral("Silverbrook Library")));
    std::unique_ptr<QSettings> settingsFile = openSettingsFile();
    QSettings& settings = *settingsFile;
    std::optional<QString> token;
    bool tokenLoaded = false;
    bool tokenLoading = false;
    bool tokenPersistent = true;
    quint64 generation = 0;  // bumped by every write, so a late load never overwrites it

    QCoro::Task<void> ensureTokenLoaded()
    {
        if (tokenLoaded)
            co_return;
        if (tokenLoading) {
            co_await qCoro(this, &SessionStore::loaded);
            co_return;
        }
        // Signing in stores the user beside the token and signing out removes both:
        // with no user stored there is no session, and the secret store (slow to
        // reach, the first time) is not asked, e.g. by a visitor's first screen.
        if (!settings.contains(userKey)) {
            tokenLoaded = true;
            co_return;
        }
        tokenLoading = true;
        const quint64 before = generation;
        auto queue = secrets;
        auto reading = queue->backend->read(tokenKey);
        auto stored = co_await std::move(reading);
        if (generation == before && queue == secrets)
            token = std::move(stored);
        tokenLoading = false;
        tokenLoaded = true;
        Q_EMIT loaded();
    }

Q_SIGNALS:
    void loaded();
};

SessionStore& store()
{
    static SessionStore instance;
    return instance;
}

// Puts the token into the secret store; when it cannot be stored there, it lives in
// memory for this run only.
QCoro::Task<void> writeToken(std::shared_ptr<SecretBackend> backend, QString token)
{
    bool persisted = false;
    try {
        auto writing = backend->write(tokenKey, token);
        persisted = co_await std::move(writing);
    } catch (...) {
        // A secret store that throws is one that cannot be used.
    }
    if (!persisted) {
        // Never leave an older token behind in the secret store for the next run.
        auto removing = backend->remove(tokenKey);
        co_await std::move(removing);
    }
    if (store().secrets->backend == backend)
        store().tokenPersistent = persisted;
}

QCoro::Task<void> removeToken(std::shared_ptr<SecretBackend> backend)
{
    auto removing = backend->remove(tokenKey);
    co_await std::move(removing);
}

}  // namespace

QCoro::Task<void> SharedKeyValue::setToken(QString token)
{
    SessionStore& s = store();
    ++s.generation;
    s.token = token;
    s.tokenLoaded = true;
    // The session is usable from here on; the secret store catches up in the background.
    enqueue(s.secrets, [backend = s.secrets->backend, token] { return writeToken(backend, token); });
    co_return;
}

QCoro::Task<std::optional<QString>> SharedKeyValue::getToken()
{
    co_await store().ensureTokenLoaded();
    // A copy: QCoro 0.8 moves from any non-const lvalue given to co_return.
    co_return std::optional<QString>(store().token);
}

QCoro::Task<void> SharedKeyValue::setUser(User user)
{
    const Json json = user.toJson();
    store().settings.setValue(userKey, QString::fromStdString(json.dump()));
    Q_EMIT changes().userChanged();
    co_return;
}

QCoro::Task<std::optional<User>> SharedKeyValue::getUser()
{
    const QVariant value = store().settings.value(userKey);
    if (!value.isValid())
        co_return std::nullopt;
    try {
        co_return User::fromJson(Json::parse(value.toString().toStdString()));
    } catch (const std::exception&) {
        // A damaged value is no signed-in user.
        co_return std::nullopt;
    }
}

QCoro::Task<void> SharedKeyValue::deleteToken()
{
    SessionStore& s = store();
    ++s.generation;
    s.token.reset();
    s.tokenLoaded = true;
    s.settings.remove(userKey);
    s.settings.remove(tokenKey);
    s.settings.remove(rootKey);
    s.settings.sync();
    Q_EMIT changes().userChanged();
    const std::shared_ptr<SecretQueue> queue = s.secrets;
    const quint64 removal = enqueue(queue, [backend = queue->backend] { return removeToken(backend); });
    co_await queue->waitFor(removal);
}

void SharedKeyValue::setSessionRoot(const QUrl& root)
{
    store().settings.setValue(rootKey, root.toString(QUrl::FullyEncoded));
}

std::optional<QUrl> SharedKeyValue::sessionRoot()
{
    const QVariant value = store().settings.value(rootKey);
    if (!value.isValid())
        return std::nullopt;
    return QUrl(value.toString(), QUrl::StrictMode);
}

QCoro::Task<void> SharedKeyValue::secretsSettled()
{
    const std::shared_ptr<SecretQueue> queue = store().secrets;
    co_await queue->waitFor(queue->queued);
}

SessionChanges& SharedKeyValue::changes()
{
    static SessionChanges instance;
    return instance;
}

bool SharedKeyValue::tokenIsPersistent()
{
    return store().tokenPersistent;
}

void SharedKeyValue::useSecretBackend(std::shared_ptr<SecretBackend> backend)
{
    SessionStore& s = store();
    ++s.generation;
    s.secrets = std::make_shared<SecretQueue>(std::move(backend));
    s.token.reset();
    s.tokenLoaded = false;
    s.tokenPersistent = true;
}

#include "shared_key_value.moc"
