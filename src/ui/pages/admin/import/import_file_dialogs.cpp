/*
 * Asks for the CSV file to read in a dialog that does not block and answers its callback once, and
 * hands the question of where to save to the dialogs of the list output.
 */
#include "ui/pages/admin/import/import_file_dialogs.h"

#include "ui/list_output/list_output_dialogs.h"

#include <QFileDialog>

void ImportFileDialogs::askFileToRead(QWidget* parent, std::function<void(QString)> then)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Import CSV"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("CSV files (*.csv *.txt)"), QStringLiteral("All files (*)")});
    // Exactly one answer, whichever way the dialog closes.
    auto answer = std::make_shared<std::function<void(QString)>>(std::move(then));
    // The callback is taken out of the shared holder before it is called, so the `finished` signal
    // that follows a choice finds it empty and does not answer again with an empty path.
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

void ImportFileDialogs::askFileToSave(
    QWidget* parent, const QString& suggested, std::function<void(QString, bool)> then)
{
    ListOutputDialogs().askCsvFile(parent, suggested, std::move(then));
}
