#include "api.h"

#include <cstdio>

#include "server_state.h"
#include "session.h"

namespace sb {

ApiError notFound()
{
    return ApiError(404, "Not found.");
}

Json orNotFound(std::optional<Json> record)
{
    if (!record)
        throw notFound();
    return std::move(*record);
}

void sendJson(HttpResponse& res, int status, const Json& body)
{
    res.status = status;
    // Replace, not throw: invalid UTF-8 in stored text must not abort the reply.
    res.contentType = jsonContentType;
    res.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void sendData(HttpResponse& res, int status, Json data)
{
    Json body;
    body["data"] = std::move(data);
    sendJson(res, status, body);
}

void sendMessage(HttpResponse& res, int status, const std::string& message)
{
    sendJson(res, status, Json{{"meta", {{"message", message}}}});
}

std::int64_t RequestContext::idCapture(std::size_t n) const
{
    const std::string text = capture(n);
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000000000LL)
            throw notFound();
        value = value * 10 + (c - '0');
    }
    if (text.empty())
        throw notFound();
    return value;
}

Json parseRequestBody(std::string_view text)
{
    if (text.empty())
        return Json::object();
    // An ordered object finds a key by walking its keys, so an object of n keys
    // costs n² to build: the count is capped while parsing, long before that
    // matters. No request of the client has more than a few dozen keys.
    std::size_t keys = 0;
    const auto limit = [&keys](int depth, Json::parse_event_t event, Json&) {
        if (depth > maxBodyDepth)
            throw ApiError(400, "The request body is nested too deeply.");
        if (event == Json::parse_event_t::key && ++keys > maxBodyKeys)
            throw ApiError(413, "The request body has too many fields.");
        return true;
    };
    Json body = Json::parse(text, limit, false);
    if (body.is_discarded() || !body.is_object())
        throw ApiError(400, "The request body must be a JSON object.");
    return body;
}

Json RequestContext::jsonBody() const
{
    return parseRequestBody(req.body);
}

namespace {
bool isPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 255)
        return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}
}  // namespace

std::string RequestContext::baseUrl() const
{
    // The client loads covers from the address it reached us at; a Host header
    // that is not a plain host[:port] falls back to the bound address. Behind a
    // TLS proxy that address is https, which the proxy says in X-Forwarded-Proto.
    const std::string host = req.header("Host");
    if (!isPlainHost(host))
        return state.listenUrl;
    const std::string proto = req.header("X-Forwarded-Proto");
    const bool secure = state.listenUrl.rfind("https://", 0) == 0 || proto == "https" || proto == "HTTPS";
    return (secure ? "https://" : "http://") + host;
}

void Router::add(const std::string& method, const std::string& pattern, Access access, Handler handler)
{
    if (pattern.rfind("/api/admin/", 0) == 0 && access != Access::Admin)
        throw std::logic_error("administration route registered without the admin check: " + pattern);
    const bool readOnly = method == "GET";
    // The router itself is short-lived; the handler keeps only the shared state.
    m_server.route(method, pattern,
        [&state = m_state, access, readOnly, handler = std::move(handler)](HttpRequest& req, HttpResponse& res) {
            try {
                auto lease = state.database.connect();
                const std::uint64_t commits = state.database.commits();
                // A reading request sees one state of the database from the
                // token check to its last query; writers take their own lock.
                std::optional<ReadTransaction> snapshot;
                if (readOnly)
                    snapshot.emplace(*lease);
                RequestContext ctx{req, res, *lease, state, std::nullopt, commits};
                if (access != Access::Public) {
                    ctx.user = userForToken(*lease, bearerToken(req));
                    if (!ctx.user)
                        throw ApiError(401, "Unauthenticated.");
                    if (access == Access::Admin && !ctx.user->isAdmin())
                        throw ApiError(403, "This action is for administrators only.");
                }
                handler(ctx);
            } catch (const ValidationFailed& e) {
                sendJson(res, 422, Json{{"meta", {{"message", e.what()}}}, {"error", e.errors}});
            } catch (const ApiError& e) {
                sendMessage(res, e.status, e.what());
            } catch (const std::exception& e) {
                std::fprintf(
                    stderr, "silverbrook-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
                sendMessage(res, 500, "Something went wrong on the server.");
            }
        });
}

void Router::get(const std::string& pattern, Access access, Handler handler)
{
    add("GET", pattern, access, std::move(handler));
}
void Router::post(const std::string& pattern, Access access, Handler handler)
{
    add("POST", pattern, access, std::move(handler));
}
void Router::put(const std::string& pattern, Access access, Handler handler)
{
    add("PUT", pattern, access, std::move(handler));
}
void Router::del(const std::string& pattern, Access access, Handler handler)
{
    add("DELETE", pattern, access, std::move(handler));
}

}  // namespace sb
