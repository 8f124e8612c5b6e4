#include "service.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "api.h"
#include "postgres_engine.h"
#include "routes.h"
#include "schema.h"
#include "sqlite_engine.h"

namespace sb {

namespace {

std::string serviceUser()
{
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return entry->pw_name;
    return std::to_string(::geteuid());
}

// SQLite opens a file it may not write read-only and then creates the -wal and
// -shm files with the database's own mode, so they stay read-only after the
// database is mended. Everything the service writes is checked before the
// database is opened, and the refusal names every file and the one fix.
void requireWritable(const DataFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path database = folder.database();
    const fs::path candidates[] = {folder.root, database, fs::path(database.string() + "-wal"),
        fs::path(database.string() + "-shm"), folder.storage(), folder.covers(), folder.outbox()};
    std::string unwritable;
    bool readOnlyFileSystem = false;
    for (const auto& path : candidates) {
        std::error_code error;
        if (!fs::exists(path, error))
            continue;
        const int wanted = fs::is_directory(path, error) ? R_OK | W_OK | X_OK : R_OK | W_OK;
        if (::access(path.c_str(), wanted) == 0)
            continue;
        readOnlyFileSystem = readOnlyFileSystem || errno == EROFS;
        unwritable += (unwritable.empty() ? "" : ", ") + path.string();
    }
    if (unwritable.empty())
        return;
    const std::string root = folder.root.string();
    if (readOnlyFileSystem)
        throw std::runtime_error("cannot use data folder " + root + ": it lies on a read-only file system ("
            + unwritable + "). Mount it read-write, or give --data a folder on a writable one, and start again.");
    const std::string user = serviceUser();
    throw std::runtime_error("cannot use data folder " + root + ": this service runs as " + user + " and cannot write "
        + unwritable + ". Give it the folder and everything in it (chown -R " + user + " " + root
        + " && chmod -R u+rwX " + root + ") and start again.");
}

}  // namespace

Database::Opener storeOpener(const DataFolder& folder, const std::string& postgres, std::chrono::milliseconds timeout)
{
    if (!postgres.empty()) {
        PostgresTimeouts timeouts;
        timeouts.statement = timeout;
        timeouts.connect = std::min<std::chrono::seconds>(timeouts.connect,
            std::max<std::chrono::seconds>(
                std::chrono::seconds(2), std::chrono::duration_cast<std::chrono::seconds>(timeout)));
        // A connection here cannot tell which tables a commit changed: it counts
        // every commit that wrote (the pages themselves are kept by the database's
        // own count, catalogue_version).
        return [postgres, timeouts](std::atomic<std::uint64_t>* catalogueChanges) {
            return std::make_unique<PostgresConnection>(postgres, catalogueChanges, timeouts);
        };
    }
    return [file = folder.database()](std::atomic<std::uint64_t>* catalogueChanges) {
        return std::make_unique<SqliteConnection>(file, catalogueChanges);
    };
}

void prepareDataFolder(const DataFolder& folder, const std::string& postgres)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const bool fresh = !fs::exists(folder.root, error);
    for (const auto& dir : {folder.root, folder.storage(), folder.covers(), folder.outbox()}) {
        fs::create_directories(dir, error);
        if (error || !fs::is_directory(dir))
            throw std::runtime_error("cannot use data folder " + folder.root.string() + ": cannot create "
                + dir.string() + (error ? " (" + error.message() + ")" : ""));
    }
    // A cover is written to ".<name>.part" and renamed when complete: what is
    // left under such a name was cut off by a stop and belongs to no book.
    for (const auto& entry : fs::directory_iterator(folder.covers(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 6 && name.front() == '.' && name.ends_with(".part") && entry.is_regular_file(error))
            fs::remove(entry.path(), error);
    }
    // The folder holds password hashes and reset mail: keep it to ourselves.
    if (fresh)
        fs::permissions(folder.root, fs::perms::owner_all, error);
    fs::permissions(folder.outbox(), fs::perms::owner_all, error);
    requireWritable(folder);
    if (!postgres.empty()) {
        // Building an index for a large library may take longer than any request
        // may: the schema's own statements have minutes, not seconds.
        PostgresConnection db(postgres, nullptr, PostgresTimeouts{.statement = std::chrono::minutes(5)});
        createSchema(db);
        return;
    }
    try {
        SqliteConnection db(folder.database());
        createSchema(db);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot use data folder " + folder.root.string() + ": " + e.what());
    }
}

namespace {

const char* pictureType(const std::string& extension)
{
    if (extension == "png")
        return "image/png";
    if (extension == "webp")
        return "image/webp";
    return "image/jpeg";
}

// GET /storage/covers/<name>: the pattern admits only the plain names the server
// itself makes up, so no request can reach outside the covers folder.
void serveCover(ServerState& state, const HttpRequest& req, HttpResponse& res)
{
    std::optional<std::string> bytes;
    try {
        try {
            bytes = state.covers.read(state.database, req.captures[1]);
        } catch (const StoreUnavailable& e) {
            if (!e.retryable)
                throw;
            state.database.dropIdle();  // the database server restarted: once more, afresh
            bytes = state.covers.read(state.database, req.captures[1]);
        }
    } catch (const StoreUnavailable& e) {
        std::fprintf(stderr, "silverbrook-server: GET %s failed: %s\n", req.path.c_str(), e.what());
        sendStoreUnavailable(res);
        return;
    }
    if (!bytes) {
        sendMessage(res, 404, "Not found.");
        return;
    }
    res.status = 200;
    res.contentType = pictureType(req.captures[2]);
    res.body = std::move(*bytes);
}

}  // namespace

void configureServer(HttpServer& server, ServerState& state)
{
    Router router(server, state);
    addAuthRoutes(router);
    addBookRoutes(router);
    addCatalogRoutes(router);
    addUserRoutes(router);
    addLendRoutes(router);
    addCopyRoutes(router);
    addCopySearchRoutes(router);
    addDeskRoutes(router);
    addPolicyRoutes(router);
    addHoldRoutes(router);
    addBackupRoutes(router);
    addStatsRoutes(router);
    addImportRoutes(router);

    server.route("GET", "/storage/covers/([A-Za-z0-9_-]+\\.(png|jpg|webp))",
        [&state](HttpRequest& req, HttpResponse& res) { serveCover(state, req, res); });
    // Every failure reply is JSON with "meta": {"message"}, also for unknown paths.
    server.setFallback([](HttpRequest&, HttpResponse& res) { sendMessage(res, 404, "Not found."); });
}

}  // namespace sb
