/*
 * Posts one batch of import rows to the path for its kind and reads the report that comes back.
 */
#include "core/repositories/admin_import_service.h"

#include "core/service/reply_shapes.h"

#include <QJsonDocument>

QString AdminImportService::pathOf(ImportRows::Kind kind)
{
    return kind == ImportRows::Kind::Users ? QStringLiteral("/admin/import/users")
                                           : QStringLiteral("/admin/import/books");
}

Json AdminImportService::bodyOf(const QJsonArray& rows, bool dryRun)
{
    Json body = Json::object();
    body["dry_run"] = dryRun;
    // Qt's JSON and Json are separate types, so the rows cross over as compact text that is parsed
    // again.
    body["rows"] = Json::parse(QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString());
    return body;
}

QCoro::Task<ImportBatchReport> AdminImportService::send(ImportRows::Kind kind, QJsonArray rows, bool dryRun)
{
    return unpack(post(pathOf(kind), bodyOf(rows, dryRun)), &recordReply<ImportBatchReport>);
}
