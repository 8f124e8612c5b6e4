#include "ui/pages/admin/dashboard/backup_file_question.h"

#include <QFileDialog>
#include <memory>

void BackupFileQuestion::ask(QWidget* parent, const QString& suggested, std::function<void(QString)> then)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save the Library's Backup"), suggested);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QStringLiteral("Backup archives (*.tar.gz)")});
    dialog->setDefaultSuffix(QStringLiteral("tar.gz"));
    // Exactly one answer, whichever way the dialog closes.
    auto answer = std::make_shared<std::function<void(QString)>>(std::move(then));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto call = std::exchange(*answer, {}))
            call(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer] {
        if (auto call = std::exchange(*answer, {}))
            call(QString());
    });
    dialog->open();
}
