#include "api.h"

#include <atomic>
#include <cstdio>

#include "server_state.h"
#include "session.h"

namespace sb {

ApiError notFound()
{
    return ApiError(404, "Not found.");
}

namespace {
std::atomic<const char*> jsonType{jsonContentType};
}

void useCompressibleJsonType()
{
    jsonType = "application/json";
}

void sendJson(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    // Replace, not throw: invalid UTF-8 in stored text must not abort the reply.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), jsonType.load());
}

void sendData(httplib::Response& res, int status, Json data)
{
    Json body;
    body["data"] = std::move(data);
    sendJson(res, status, body);
}

void sendMessage(httplib::Response& res, int status, const std::string& message)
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

Json RequestContext::jsonBody() const
{
    if (req.body.empty())
        return Json::object();
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw ApiError(400, "The request body must be a JSON object.");
    return body;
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
    // that is not a plain host[:port] falls back to the bound address.
    const std::string host = req.get_header_value("Host");
    return isPlainHost(host) ? "http://" + host : state.listenUrl;
}

httplib::Server::Handler Router::wrap(const std::string& pattern, Access access, Handler handler)
{
    if (pattern.rfind("/api/admin/", 0) == 0 && access != Access::Admin)
        throw std::logic_error("administration route registered without the admin check: " + pattern);
    // The router itself is short-lived; the handler keeps only the shared state.
    return
        [&state = m_state, access, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            try {
                auto lease = state.database.connect();
                RequestContext ctx{req, res, *lease, state, std::nullopt};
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
        };
}

void Router::get(const std::string& pattern, Access access, Handler handler)
{
    m_server.Get(pattern, wrap(pattern, access, std::move(handler)));
}
void Router::post(const std::string& pattern, Access access, Handler handler)
{
    m_server.Post(pattern, wrap(pattern, access, std::move(handler)));
}
void Router::put(const std::string& pattern, Access access, Handler handler)
{
    m_server.Put(pattern, wrap(pattern, access, std::move(handler)));
}
void Router::del(const std::string& pattern, Access access, Handler handler)
{
    m_server.Delete(pattern, wrap(pattern, access, std::move(handler)));
}

}  // namespace sb
