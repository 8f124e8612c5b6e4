#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// What the start did to the stored session, for the person to read.
struct SessionNotice {
    QString title;
    QString text;
};

// The stored session as a run starts, before any request is made:
// - one made with another API root than `root` (or with an unknown one) is ended
//   here, on this desk only: its token must never reach another library;
// - one whose token cannot be had (no keyring kept it for this run) is ended too, so
//   the window shows a visitor rather than a name with no session behind it.
// The first is over before this returns (the store's memory is cleared at once);
// the second waits for the secret store. Completes with what to tell the person.
QCoro::Task<std::optional<SessionNotice>> settleStoredSession(QUrl root);
