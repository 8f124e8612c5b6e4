// The frame every API handler runs in: JSON replies, error replies, the
// authenticated caller and route registration with an access level.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "database.h"
#include "http_server.h"
#include "http_types.h"

namespace sb {

using Json = nlohmann::ordered_json;
struct ServerState;

// A failure with its HTTP status; the reply is {"meta": {"message": ...}}.
struct ApiError : std::runtime_error {
    ApiError(int status, const std::string& message, long long retryAfterSeconds = 0)
        : std::runtime_error(message)
        , status(status)
        , retryAfterSeconds(retryAfterSeconds)
    {
    }
    int status;
    long long retryAfterSeconds;  // sent as Retry-After when positive
};

ApiError notFound();
// The record, or a 404 when it is not (or no longer) there.
Json orNotFound(std::optional<Json> record);

// A 422 reply; "error" maps each field to its messages in the order checked.
struct ValidationFailed : std::runtime_error {
    explicit ValidationFailed(Json fieldErrors)
        : std::runtime_error("The given data was invalid.")
        , errors(std::move(fieldErrors))
    {
    }
    Json errors;
};

// Replies are never compressed: for replies this small, compressing (Brotli
// above all, which Qt asks for) costs far more than it saves.
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";

void sendJson(HttpResponse& res, int status, const Json& body);
void sendData(HttpResponse& res, int status, Json data);
void sendMessage(HttpResponse& res, int status, const std::string& message);

// Limits of a JSON request body: keys in all its objects together, values
// (scalars, objects and arrays, at any depth) and depth. No request of the
// client comes near them.
struct JsonBodyLimits {
    std::size_t keys = 1000;
    std::size_t values = 10000;
    int depth = 32;
};
// The body as a JSON object: 400 when it is not one or is nested too deeply,
// 413 when it has more keys or values than any request needs. The limits are
// checked as the text is read, in time linear in its length, and the reading
// stops at the first value past them.
Json parseRequestBody(std::string_view text, const JsonBodyLimits& limits = {});

struct CurrentUser {
    std::int64_t id = 0;
    std::string roleName;
    bool isAdmin() const { return roleName == "admin"; }
};

struct RequestContext {
    const HttpRequest& req;
    HttpResponse& res;
    Connection& db;
    ServerState& state;
    std::optional<CurrentUser> user;
    // The pool's count of catalogue changes read before this request's first query.
    std::uint64_t catalogueChangesAtStart = 0;

    // The n-th capture of the route pattern (1-based).
    std::string capture(std::size_t n) const { return n < req.captures.size() ? req.captures[n] : std::string(); }
    // The n-th capture as a record id; 404 when it is not one.
    std::int64_t idCapture(std::size_t n) const;
    // The body as a JSON object; 400 when it is not one.
    Json jsonBody() const;
    // "http://host:port", the prefix of absolute URLs in replies.
    std::string baseUrl() const;
    const CurrentUser& caller() const { return *user; }
};

// "http://host:port", the prefix of absolute URLs in replies (RequestContext::baseUrl).
std::string baseUrlFor(const HttpRequest& req, const ServerState& state);

enum class Access { Public, Reader, Admin };
using Handler = std::function<void(RequestContext&)>;
// What a reading route may still answer while the store cannot be reached (a
// cached reply that is still right); false: it has nothing, and the reply is 503.
using AwayHandler = std::function<bool(const HttpRequest&, HttpResponse&, ServerState&)>;

// 503 with Retry-After: the store is down, restarting or stalled.
void sendStoreUnavailable(HttpResponse& res);

class Router {
public:
    Router(HttpServer& server, ServerState& state)
        : m_server(server)
        , m_state(state)
    {
    }
    // Handlers that hash passwords run on the server's workers (RunsOn::Workers).
    void get(const std::string& pattern, Access access, Handler handler);
    // The next route added answers with `whenAway` while the store is away.
    Router& whenStoreAway(AwayHandler whenAway)
    {
        m_whenAway = std::move(whenAway);
        return *this;
    }
    void post(const std::string& pattern, Access access, Handler handler, RunsOn runsOn = RunsOn::EventLoop);
    void put(const std::string& pattern, Access access, Handler handler, RunsOn runsOn = RunsOn::EventLoop);
    void del(const std::string& pattern, Access access, Handler handler);

private:
    void add(const std::string& method, const std::string& pattern, Access access, Handler handler, RunsOn runsOn);
    HttpServer& m_server;
    ServerState& m_state;
    AwayHandler m_whenAway;
};

}  // namespace sb
