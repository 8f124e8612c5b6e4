#include "database/shared_key_value.h"

#include "database/keychain_secret_backend.h"
#include "database/secret_backend.h"

#include <QCoroSignal>
#include <QObject>
#include <QSettings>

namespace {

const QString tokenKey = QStringLiteral("TOKEN");
const QString userKey = QStringLiteral("USER");

// The one store of the process.
struct SessionStore : QObject {
    Q_OBJECT
public:
    std::shared_ptr<SecretBackend> secrets
        = std::make_shared<KeychainSecretBackend>(QStringLiteral("Silverbrook Library"));
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Silverbrook"),
        QStringLiteral("Silverbrook Library")};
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
        tokenLoading = true;
        const quint64 before = generation;
        auto backend = secrets;
        auto reading = backend->read(tokenKey);
        auto stored = co_await std::move(reading);
        if (generation == before && backend == secrets)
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

}  // namespace

QCoro::Task<void> SharedKeyValue::setToken(QString token)
{
    SessionStore& s = store();
    ++s.generation;
    s.token = token;
    s.tokenLoaded = true;
    auto backend = s.secrets;
    auto writing = backend->write(tokenKey, token);
    const bool persisted = co_await std::move(writing);
    if (!persisted) {
        // Never leave an older token behind in the secret store for the next run.
        auto removing = backend->remove(tokenKey);
        co_await std::move(removing);
    }
    s.tokenPersistent = persisted;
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
    s.settings.sync();
    Q_EMIT changes().userChanged();
    auto backend = s.secrets;
    auto removing = backend->remove(tokenKey);
    co_await std::move(removing);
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
    s.secrets = std::move(backend);
    s.token.reset();
    s.tokenLoaded = false;
    s.tokenPersistent = true;
}

#include "shared_key_value.moc"
