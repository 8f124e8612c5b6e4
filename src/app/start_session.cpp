/*
 * Decides at start whether the stored session may go on. It reads the stored user, then the root
 * the session was made with, then the token, and stops at the first answer that settles the
 * matter. An empty result means there is nothing to tell: either nobody was signed in or the
 * session stands.
 */
#include "app/start_session.h"

#include "database/shared_key_value.h"

#include <QCoreApplication>

namespace {

bool sameRoot(const QUrl& a, const QUrl& b)
{
    const auto form = QUrl::NormalizePathSegments | QUrl::StripTrailingSlash;
    return a.adjusted(form) == b.adjusted(form);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("StartSession", text);
}

}  // namespace

QCoro::Task<std::optional<SessionNotice>> settleStoredSession(QUrl root)
{
    auto reading = SharedKeyValue().getUser();
    const std::optional<User> user = co_await std::move(reading);
    if (!user)
        co_return std::nullopt;

    const std::optional<QUrl> madeWith = SharedKeyValue::sessionRoot();
    // An unrecorded root is treated like a foreign one. This comes before the token is fetched, so
    // a session of another library is dropped without its token being read.
    if (!madeWith || !sameRoot(*madeWith, root)) {
        auto ending = SharedKeyValue().deleteToken();
        co_await std::move(ending);
        const QString here = root.toString();
        co_return SessionNotice{tr("Signed out"),
            madeWith ? tr("Your session belonged to the library at %1. This desk now uses %2: please sign in again.")
                           .arg(madeWith->toString(), here)
                     : tr("Your session was kept without the library it belongs to. This desk now uses %1: please "
                          "sign in again.")
                           .arg(here)};
    }

    auto fetching = SharedKeyValue().getToken();
    const std::optional<QString> token = co_await std::move(fetching);
    if (token && !token->isEmpty())
        co_return std::nullopt;
    auto ending = SharedKeyValue().deleteToken();
    co_await std::move(ending);
    co_return SessionNotice{tr("Signed out"), tr("Sign in again: this desk has no keyring to keep your session")};
}
