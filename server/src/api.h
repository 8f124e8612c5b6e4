// The frame every API handler runs in: JSON replies, error replies, the
// authenticated caller and route registration with an access level.
#pragma once

#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "database.h"

namespace sb {

using Json = nlohmann::ordered_json;
struct ServerState;

// A failure with its HTTP status; the reply is {"meta": {"message": ...}}.
struct ApiError : std::runtime_error {
    ApiError(int status, const std::string& message)
        : std::runtime_error(message)
        , status(status)
    {
    }
    int status;
};

ApiError notFound();

// A 422 reply; "error" maps each field to its messages in the order checked.
struct ValidationFailed : std::runtime_error {
    explicit ValidationFailed(Json fieldErrors)
        : std::runtime_error("The given data was invalid.")
        , errors(std::move(fieldErrors))
    {
    }
    Json errors;
};

// The JSON content type carries a charset on purpose: cpp-httplib compresses
// only bodies whose type is exactly "application/json", and compressing small
// replies (Brotli above all, which Qt asks for) costs far more than it saves here.
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";
// For the benchmark's baseline only: reply with the exact type cpp-httplib
// compresses, as a default set-up would.
void useCompressibleJsonType();

void sendJson(httplib::Response& res, int status, const Json& body);
void sendData(httplib::Response& res, int status, Json data);
void sendMessage(httplib::Response& res, int status, const std::string& message);

struct CurrentUser {
    std::int64_t id = 0;
    std::string roleName;
    bool isAdmin() const { return roleName == "admin"; }
};

struct RequestContext {
    const httplib::Request& req;
    httplib::Response& res;
    Connection& db;
    ServerState& state;
    std::optional<CurrentUser> user;

    // The n-th capture of the route pattern (1-based).
    std::string capture(std::size_t n) const { return req.matches[n]; }
    // The n-th capture as a record id; 404 when it is not one.
    std::int64_t idCapture(std::size_t n) const;
    // The body as a JSON object; 400 when it is not one.
    Json jsonBody() const;
    // "http://host:port", the prefix of absolute URLs in replies.
    std::string baseUrl() const;
    const CurrentUser& caller() const { return *user; }
};

enum class Access { Public, Reader, Admin };
using Handler = std::function<void(RequestContext&)>;

class Router {
public:
    Router(httplib::Server& server, ServerState& state)
        : m_server(server)
        , m_state(state)
    {
    }
    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void put(const std::string& pattern, Access access, Handler handler);
    void del(const std::string& pattern, Access access, Handler handler);

private:
    httplib::Server::Handler wrap(const std::string& pattern, Access access, Handler handler);
    httplib::Server& m_server;
    ServerState& m_state;
};

}  // namespace sb
