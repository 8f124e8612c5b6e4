// What every request handler shares: the database, the data folder, the
// throttles (whose records are in the database), the reply cache and the
// password hashing threads. One instance lives as long as the server.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "cover_store.h"
#include "database.h"
#include "notice_pass.h"
#include "password_hashing.h"
#include "reply_cache.h"
#include "throttle.h"

namespace sb {

struct DataFolder {
    std::filesystem::path root;
    std::filesystem::path database() const { return root / "library.sqlite3"; }
    std::filesystem::path storage() const { return root / "storage"; }
    std::filesystem::path covers() const { return root / "storage" / "covers"; }
    std::filesystem::path outbox() const { return root / "outbox"; }
};

// The store's connections: the SQLite file in the data folder, or the PostgreSQL
// database at `postgres` when it is given, waited for at most `timeout` a statement.
Database::Opener storeOpener(const DataFolder& folder, const std::string& postgres,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

struct ServerState {
    ServerState(DataFolder folder, std::string listenUrl, const std::string& postgres = {},
        std::chrono::milliseconds databaseTimeout = std::chrono::seconds(10), unsigned hashThreads = 1)
        : data(std::move(folder))
        , database(storeOpener(data, postgres, databaseTimeout))
        , listenUrl(std::move(listenUrl))
        , covers(data.covers(), !postgres.empty())
        , hashing(hashThreads)
    {
    }
    DataFolder data;
    Database database;
    std::string listenUrl;  // "http://host:port" or "https://host:port" as bound
    std::chrono::seconds sessionIdle = std::chrono::hours(24 * 30);  // a token unused this long has ended
    SignInGuard signIns;
    Throttle resetRequests{"reset-code-request", 3, std::chrono::minutes(15)};
    ReplyCache bookPages;  // pages of the whole catalogue
    NoticeSettings notices;  // where notices go
    const CoverStore covers;
    PasswordHashing hashing;  // every hash a request needs goes through it
};

}  // namespace sb
