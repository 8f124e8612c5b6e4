#pragma once

#include "core/helper/request_error.h"
#include "core/service/failures.h"
#include "core/service/multipart_form.h"
#include "core/service/service_settings.h"
#include "models/json.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QIODevice;

// Query parameters in order; a key without a value is sent bare, without "=".
using QueryParams = std::vector<std::pair<QString, std::optional<QString>>>;
using RequestBody = std::variant<std::monostate, Json, MultipartForm>;

// A successful reply (status 200..299).
struct Reply {
    int status = 0;
    Json body;  // decoded JSON; null when the body is empty or not JSON
    QString bodyProblem;  // why a non-empty body could not be decoded
    qsizetype bytes = 0;  // the body's size as received

    // Replies up to this size are parsed and unpacked where they arrive (a page of
    // 20 records takes well under a millisecond); larger ones on a worker thread,
    // so that the window goes on drawing.
    static constexpr qsizetype workerThreshold = 64 * 1024;
    bool worthAWorker() const { return bytes > workerThreshold; }
};

// How whoever started a download follows it and stops it.
class DownloadControl {
public:
    // Bytes of the body arrived so far, of `total` (-1 while unknown), as they come.
    std::function<void(qint64 received, qint64 total)> progressed;

    // Stops the download; it then fails as cancelled.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // Bytes of the body received so far.
    qint64 received() const { return m_received; }
    // The answer's Content-Type, once it came.
    const QByteArray& contentType() const { return m_contentType; }

private:
    friend class Services;
    bool m_cancelled = false;
    qint64 m_received = 0;
    QByteArray m_contentType;
    std::function<void()> m_stop;  // set while the request runs
};

// Where a download's body goes (none: the answer is held) and its control.
struct Streamed {
    QIODevice* sink = nullptr;
    std::shared_ptr<DownloadControl> control;
};

// The base of every endpoint wrapper: one new HTTP client per request, the
// "Accept" and bearer-token headers, the connect and receive time-outs, and the
// rule that a 401 outside sign-in ends the session.
//
// Wrappers are cheap and usually temporaries; every operation copies what it needs
// before it first waits, so a wrapper may go away while its request runs.
class Services {
public:
    explicit Services(ServiceSettings settings = ServiceSettings::defaults());

    QCoro::Task<Reply> get(const QString& path, QueryParams query = {});
    QCoro::Task<Reply> post(const QString& path, RequestBody body = {});
    QCoro::Task<Reply> put(const QString& path, Json body);
    QCoro::Task<Reply> del(const QString& path);
    // A GET whose successful answer's body is written to `sink` as it arrives, however
    // large, never held whole: the receive time-out (a gap without data) applies, the
    // deadline for the whole request does not. An answer outside 200..299 fails as any
    // request does. The reply's `bytes` are those written.
    QCoro::Task<Reply> download(const QString& path, QIODevice& sink, std::shared_ptr<DownloadControl> control);

    const ServiceSettings& settings() const { return m_settings; }
    // Base URL + path, with one slash at the join, then the encoded query.
    QUrl urlFor(const QString& path, const QueryParams& query = {}) const;

protected:
    // The failure pattern of every endpoint operation: waits for the request,
    // turns a failed request into its user message, then unpacks the reply.
    template <class Unpack>
    static auto unpack(QCoro::Task<Reply> pending, Unpack unpackReply)
        -> QCoro::Task<decltype(unpackReply(std::declval<const Reply&>()))>
    {
        std::optional<Reply> reply;
        try {
            reply = co_await std::move(pending);
        } catch (const FailedRequest& failure) {
            throw ServiceError(RequestErrorMessage(failure));
        }
        // Records are made from the reply on a worker thread too (a page of a thousand
        // books is many strings); a reply that does not fit fails here, as it would there.
        using Result = decltype(unpackReply(std::declval<const Reply&>()));
        if constexpr (std::is_void_v<Result>) {
            unpackReply(*reply);  // nothing is built: a check of the reply at most
            co_return;
        } else {
            if (!reply->worthAWorker())
                co_return unpackReply(*reply);
            auto unpacking = QtConcurrent::run([unpackReply, answer = std::move(*reply)]() {
                std::variant<std::monostate, Result, std::exception_ptr> out;
                try {
                    out.template emplace<1>(unpackReply(answer));
                } catch (...) {
                    out.template emplace<2>(std::current_exception());
                }
                return out;
            });
            auto unpacked = co_await std::move(unpacking);
            if (auto* failure = std::get_if<2>(&unpacked))
                std::rethrow_exception(*failure);
            co_return std::move(std::get<1>(unpacked));
        }
    }

private:
    QCoro::Task<Reply> send(QByteArray verb, QString path, QueryParams query, RequestBody body, Streamed streamed = {});

    ServiceSettings m_settings;
};
