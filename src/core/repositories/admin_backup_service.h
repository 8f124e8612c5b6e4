#pragma once

#include "core/service/services.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

// GET /admin/backup: the whole library, covers included, as the one archive the
// service's own `backup` command writes. The archive can be hundreds of megabytes:
// it goes to its file as it arrives and is never held whole.
class AdminBackupService : public Services {
public:
    using Services::Services;

    // The file name the service gives the archive of `day`.
    static QString fileNameFor(QDate day);

    // Downloads the archive into `path`. The file appears only once the whole archive
    // arrived and was written: a download cut off, stopped, refused or stalled leaves
    // the file as it was (no half archive under the name). The file is readable by its
    // owner only, as the service's own backups are: it holds every account.
    // Gives the bytes written; nothing when `control` cancelled it. Fails with the
    // message to show (SessionEndedError when the service ended the session).
    QCoro::Task<std::optional<qint64>> saveTo(QString path, std::shared_ptr<DownloadControl> control);
};
