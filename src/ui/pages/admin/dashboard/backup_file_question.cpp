/*
 * Asks for the backup's path through the shared save dialog, offering only tar.gz archives, and
 * passes the answer to `then`.
 */
#include "ui/pages/admin/dashboard/backup_file_question.h"

#include "ui/list_output/list_output_dialogs.h"

void BackupFileQuestion::ask(QWidget* parent, const QString& suggested, std::function<void(QString)> then)
{
    askSaveFile(parent, QStringLiteral("Save the Library's Backup"), suggested,
        {QStringLiteral("Backup archives (*.tar.gz)")}, QStringLiteral("tar.gz"), std::move(then));
}
