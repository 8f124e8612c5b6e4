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

namespace {

// Builds the document as nlohmann's own parser does, counting as it goes and
// refusing at once past a limit. (A callback of the DOM parser would not do:
// the library scans the closed value's siblings after every call, so an array
// of n values would cost n².)
class LimitedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    LimitedBuilder(Json& result, const JsonBodyLimits& limits)
        : m_dom(result, false)
        , m_limits(limits)
    {
    }

    bool null() { return value() && m_dom.null(); }
    bool boolean(bool v) { return value() && m_dom.boolean(v); }
    bool number_integer(number_integer_t v) { return value() && m_dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return value() && m_dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return value() && m_dom.number_float(v, s); }
    bool string(string_t& v) { return value() && m_dom.string(v); }
    bool binary(binary_t& v) { return value() && m_dom.binary(v); }
    bool start_object(std::size_t n) { return open() && m_dom.start_object(n); }
    bool end_object()
    {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) { return open() && m_dom.start_array(n); }
    bool end_array()
    {
        --m_depth;
        return m_dom.end_array();
    }
    bool key(string_t& v)
    {
        if (++m_keys > m_limits.keys)
            return refuse(413, "The request body has too many fields.");
        return m_dom.key(v);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return refuse(400, "The request body must be a JSON object.");
    }

    // Why reading stopped early, if it did.
    const std::optional<ApiError>& refusal() const { return m_refusal; }

private:
    bool value()
    {
        if (++m_values > m_limits.values)
            return refuse(413, "The request body has too many values.");
        return true;
    }
    bool open()
    {
        if (++m_depth > m_limits.depth)
            return refuse(400, "The request body is nested too deeply.");
        return value();
    }
    bool refuse(int status, const char* message)
    {
        m_refusal.emplace(status, message);
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    const JsonBodyLimits& m_limits;
    std::size_t m_keys = 0;
    std::size_t m_values = 0;
    int m_depth = 0;
    std::optional<ApiError> m_refusal;
};

}  // namespace

Json parseRequestBody(std::string_view text, const JsonBodyLimits& limits)
{
    if (text.empty())
        return Json::object();
    // An ordered object finds a key by walking its keys, so an object of n keys
    // costs n² to build: the key limit keeps that small.
    Json body;
    LimitedBuilder builder(body, limits);
    const bool complete = Json::sax_parse(text, &builder);
    if (builder.refusal())
        throw *builder.refusal();
    if (!complete || !body.is_object())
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
    return baseUrlFor(req, state);
}

std::string baseUrlFor(const HttpRequest& req, const ServerState& state)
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

void Router::add(const std::string& method, const std::string& pattern, Access access, Handler handler, RunsOn runsOn)
{
    if (pattern.rfind("/api/admin/", 0) == 0 && access != Access::Admin)
        throw std::logic_error("administration route registered without the admin check: " + pattern);
    const bool readOnly = method == "GET";
    // The router itself is short-lived; the handler keeps only the shared state.
    m_server.route(
        method, pattern,
        [&state = m_state, access, readOnly, handler = std::move(handler), whenAway = m_whenAway](
            HttpRequest& req, HttpResponse& res) {
            const auto serve = [&](ConnectionLease lease) {
                const std::uint64_t catalogueChanges = state.database.catalogueChanges();
                // A reading request sees one state of the database from the
                // token check to its last query; writers take their own lock.
                std::optional<ReadTransaction> snapshot;
                if (readOnly)
                    snapshot.emplace(*lease);
                RequestContext ctx{req, res, *lease, state, std::nullopt, catalogueChanges};
                bool touchDue = false;
                if (access != Access::Public) {
                    const auto owner = userForToken(*lease, bearerToken(req), state.sessionIdle);
                    if (!owner)
                        throw ApiError(401, "Unauthenticated.");
                    ctx.user = owner->user;
                    touchDue = owner->touchDue;
                    if (access == Access::Admin && !ctx.user->isAdmin())
                        throw ApiError(403, "This action is for administrators only.");
                }
                handler(ctx);
                if (touchDue) {
                    snapshot.reset();
                    try {
                        touchToken(*lease, bearerToken(req));
                    } catch (const std::exception& e) {
                        // The reply stands; the next request records the use.
                        std::fprintf(stderr, "silverbrook-server: cannot record a session's use: %s\n", e.what());
                    }
                }
            };
            try {
                try {
                    serve(state.database.connect());
                } catch (const StoreUnavailable& e) {
                    // A pooled connection the database server dropped while it
                    // sat idle (a restart): once more, on a fresh one.
                    if (!e.retryable)
                        throw;
                    state.database.dropIdle();
                    res = HttpResponse{};
                    serve(state.database.connectFresh());
                }
            } catch (const ValidationFailed& e) {
                sendJson(res, 422, Json{{"meta", {{"message", e.what()}}}, {"error", e.errors}});
            } catch (const StorageFull& e) {
                std::fprintf(
                    stderr, "silverbrook-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
                sendMessage(res, 507, "The server's storage is full. Nothing was saved; try again later.");
            } catch (const StoreUnavailable& e) {
                std::fprintf(
                    stderr, "silverbrook-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
                res = HttpResponse{};
                bool answered = false;
                try {
                    answered = whenAway && whenAway(req, res, state);
                } catch (const std::exception&) {
                    answered = false;  // e.g. a page request it cannot read: the 503 stands
                }
                if (!answered) {
                    res = HttpResponse{};
                    sendStoreUnavailable(res);
                }
            } catch (const ApiError& e) {
                sendMessage(res, e.status, e.what());
                if (e.retryAfterSeconds > 0)
                    res.headers.emplace_back("Retry-After", std::to_string(e.retryAfterSeconds));
            } catch (const std::exception& e) {
                std::fprintf(
                    stderr, "silverbrook-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
                sendMessage(res, 500, "Something went wrong on the server.");
            }
        },
        runsOn);
    m_whenAway = nullptr;
}

void sendStoreUnavailable(HttpResponse& res)
{
    sendMessage(res, 503, "The library's database cannot be reached. Try again in a moment.");
    res.headers.emplace_back("Retry-After", "5");
}

void Router::get(const std::string& pattern, Access access, Handler handler)
{
    add("GET", pattern, access, std::move(handler), RunsOn::EventLoop);
}
void Router::post(const std::string& pattern, Access access, Handler handler, RunsOn runsOn)
{
    add("POST", pattern, access, std::move(handler), runsOn);
}
void Router::put(const std::string& pattern, Access access, Handler handler, RunsOn runsOn)
{
    add("PUT", pattern, access, std::move(handler), runsOn);
}
void Router::del(const std::string& pattern, Access access, Handler handler)
{
    add("DELETE", pattern, access, std::move(handler), RunsOn::EventLoop);
}

}  // namespace sb
