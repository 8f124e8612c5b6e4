#pragma once

#include "models/records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class SecretBackend;

// Announces changes of the stored session to whoever shows it (the title bars).
class SessionChanges : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // "USER" was written or removed: signing in, signing out, an ended session.
    void userChanged();
};

// The session: the bearer token under "TOKEN" and the signed-in user under "USER".
// A SharedKeyValue holds nothing itself; every instance works on the one store of
// the process, which is loaded on first use and kept in memory afterwards. Reads
// after a write see the new value at once.
//
// "USER" is plain JSON text in the per-user settings file. "TOKEN" is a credential
// and lives only in the operating system's secret store; when no secret store can
// be written, the token is kept in memory for this run only, never on disk.
class SharedKeyValue {
public:
    // Completes once the token is held in memory; the write to the secret store goes
    // on in the background (a store that refuses it leaves the token in memory only).
    QCoro::Task<void> setToken(QString token);
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> setUser(User user);
    QCoro::Task<std::optional<User>> getUser();
    // Ends the whole session: removes every key, "TOKEN" and "USER" included, and
    // completes once the secret store has removed the token (after any write before it).
    QCoro::Task<void> deleteToken();
    // The API root the session was made with, kept beside it (in the settings file) and
    // removed with it: a session belongs to one library and its token is never sent to
    // another. Absent with no session, or for one stored before roots were kept.
    static void setSessionRoot(const QUrl& root);
    static std::optional<QUrl> sessionRoot();
    // Completes once every write and removal asked of the secret store so far is done.
    static QCoro::Task<void> secretsSettled();

    // The process's one announcer of session changes.
    static SessionChanges& changes();

    // Whether the last stored token could be protected at rest (false: it is kept
    // for this run only). Known once its write has finished (see secretsSettled).
    static bool tokenIsPersistent();

    // Replaces the secret store of the process and forgets the memory copy.
    // The program installs the system keychain at start; tests install their own.
    static void useSecretBackend(std::shared_ptr<SecretBackend> backend);
};
