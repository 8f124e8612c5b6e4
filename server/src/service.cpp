#include "service.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "api.h"
#include "routes.h"
#include "schema.h"

namespace sb {

void prepareDataFolder(const DataFolder& folder)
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
    try {
        Connection db(folder.database());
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

// GET /storage/covers/<name>: the pattern admits only the plain file names the
// server itself makes up, so no request can reach outside the covers folder.
void serveCover(const DataFolder& folder, const HttpRequest& req, HttpResponse& res)
{
    std::ifstream in(folder.covers() / req.captures[1], std::ios::binary);
    if (!in) {
        sendMessage(res, 404, "Not found.");
        return;
    }
    res.status = 200;
    res.contentType = pictureType(req.captures[2]);
    res.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    server.route("GET", "/storage/covers/([A-Za-z0-9_-]+\\.(png|jpg|webp))",
        [&folder = state.data](HttpRequest& req, HttpResponse& res) { serveCover(folder, req, res); });
    // Every failure reply is JSON with "meta": {"message"}, also for unknown paths.
    server.setFallback([](HttpRequest&, HttpResponse& res) { sendMessage(res, 404, "Not found."); });
}

}  // namespace sb
