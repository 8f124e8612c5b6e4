#pragma once

#include "core/csv/import_rows.h"
#include "core/service/services.h"
#include "models/import_report.h"

#include <QJsonArray>

// POST /admin/import/books and /admin/import/users: one batch of rows (ImportRows'
// raw text, at most ImportRows::batchSize), judged and written by the library in one
// transaction, or only judged when `dryRun`.
class AdminImportService : public Services {
public:
    using Services::Services;

    static QString pathOf(ImportRows::Kind kind);
    // The body as it goes: {"dry_run": …, "rows": […]}.
    static Json bodyOf(const QJsonArray& rows, bool dryRun);

    QCoro::Task<ImportBatchReport> send(ImportRows::Kind kind, QJsonArray rows, bool dryRun);
};
