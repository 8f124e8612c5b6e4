/*
 * Downloads the library's archive into a file and words its failures for the user. The bytes go
 * into a QSaveFile, which writes to a temporary file and replaces the target on commit, so a
 * failed run leaves an earlier backup in place. A failed request goes through backupFailure, which
 * judges by the HTTP status first and by the transport only when there is no status.
 */
#include "core/repositories/admin_backup_service.h"

#include "core/helper/request_error.h"

#include <QDir>
#include <QFileDevice>
#include <QLocale>
#include <QSaveFile>
#include <chrono>

namespace {

const QString noFile = QStringLiteral(" No file was saved.");

// The service's own words when it gave some, else what a 409 here means.
QString readmeFor409(const FailedRequest& failure)
{
    const Json& body = failure.body;
    // A const Json may not be indexed by a key it lacks, so the presence of "meta" is tested
    // before it is read.
    if (body.is_object() && body.contains("meta") && body["meta"].is_object()) {
        const Json& message = body["meta"]["message"];
        if (message.is_string() && !message.get<std::string>().empty())
            return QString::fromStdString(message.get<std::string>()) + QStringLiteral(" See the server's README.");
    }
    return QStringLiteral(
        "This library keeps its data in PostgreSQL: back it up with pg_dump, see the server's README.");
}

// What went wrong, said for a backup: where the archive went and that nothing was kept.
QString backupFailure(const FailedRequest& failure, const ServiceSettings& settings, qint64 received)
{
    using Transport = FailedRequest::Transport;
    if (failure.status) {
        if (*failure.status == 403)
            return QStringLiteral("Only an administrator may download the library's backup.");
        if (*failure.status == 409)
            return readmeFor409(failure);
        return QStringLiteral("The library refused the backup: %1.").arg(RequestErrorMessage(failure)) + noFile;
    }
    const QString got = QLocale().formattedDataSize(received);
    switch (failure.transport) {
    case Transport::Refused:
    case Transport::NoSuchHost:
    case Transport::ConnectTimeout:
        return QStringLiteral("The library could not be reached: %1.").arg(failure.description) + noFile;
    case Transport::ReceiveTimeout:
        return QStringLiteral("The download stalled: no data came for %1 s after %2.")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(settings.receiveTimeout).count())
                   .arg(got)
            + noFile;
    case Transport::Certificate:
        return failure.description + noFile;
    case Transport::Answered:
    case Transport::Cancelled:
    case Transport::OtherError:
        break;
    }
    // Bytes received before a failure make it a cut-off download, unless writing the local file is
    // what failed. That case is told apart by the opening words of the description, so this text
    // must match the one the download gives.
    if (received > 0 && !failure.description.startsWith(QLatin1String("The file could not be written")))
        return QStringLiteral("The download was cut off after %1 (%2).").arg(got, failure.description) + noFile;
    return failure.description + QLatin1Char('.') + noFile;
}

}  // namespace

QString AdminBackupService::fileNameFor(QDate day)
{
    return QStringLiteral("silverbrook-backup-%1.tar.gz").arg(day.toString(Qt::ISODate));
}

QCoro::Task<std::optional<qint64>> AdminBackupService::saveTo(QString path, std::shared_ptr<DownloadControl> control)
{
    // Copied before the first wait: nothing after the co_await reads a member, so the rest of the
    // coroutine does not depend on this object.
    const ServiceSettings settings = this->settings();
    const QString shown = QDir::toNativeSeparators(path);
    // The archive is written beside the file and takes its name only when whole.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw ServiceError(
            QStringLiteral("The backup cannot be saved as %1: %2.").arg(shown, file->errorString()) + noFile);
    // Set while the file is still empty, so no account data is written under wider permissions.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 written = 0;
    try {
        const Reply reply = co_await Services(settings).download(QStringLiteral("/admin/backup"), *file, control);
        written = reply.bytes;
    } catch (const FailedRequest& failure) {
        file->cancelWriting();
        // Both must hold to end quietly with no value. A cancelled transport that the control did
        // not ask for is reported as a failure like the others.
        if (failure.transport == FailedRequest::Transport::Cancelled && control->cancelled())
            co_return std::nullopt;
        throw ServiceError(backupFailure(failure, settings, control->received()));
    }
    // SessionEndedError passes on: the file, never committed, goes with the object.
    // What a proxy's page or another program answers is no backup to keep.
    const QByteArray type = control->contentType().split(';').first().trimmed().toLower();
    // Parameters and letter case are already stripped, so "Application/GZIP; x=1" passes as
    // "application/gzip". A reply without a type is turned away too.
    if (type != "application/gzip" && type != "application/x-gzip") {
        file->cancelWriting();
        throw ServiceError(QStringLiteral("The library answered with something other than a backup archive (%1).")
                               .arg(QString::fromLatin1(type.isEmpty() ? QByteArray("no content type") : type))
            + noFile);
    }
    // Only here does the target change; a failure leaves its earlier content.
    if (!file->commit())
        throw ServiceError(
            QStringLiteral("The backup could not be written to %1: %2.").arg(shown, file->errorString()) + noFile);
    co_return written;
}
