#pragma once

#include "core/csv/csv_reader.h"
#include "core/csv/import_rows.h"
#include "core/service/service_settings.h"

#include <QDialog>
#include <functional>
#include <memory>

class ImportFileDialogs;
class ImportMappingModel;
class ImportReportModel;
class ImportRun;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// Books or readers imported from a CSV file, beside the window (not modal: the
// window stays usable). The person picks the file; its first rows show under a combo
// per column with the field the column goes to (guessed from the header, changeable);
// "Dry run" sends every row to be judged and reports per row what the library would
// create, reuse or refuse and why, "Import" does it; the refused rows can be saved as
// a CSV file with the reason beside them, to be mended and imported again. A file the
// reader refuses is named with the reader's message and changes nothing shown. While
// rows go, a progress bar and "Cancel" (which stops after the batch on its way);
// every failure is said in the window with how many rows were done.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    struct Options {
        ImportRows::Kind kind = ImportRows::Kind::Books;
        ServiceSettings settings;
        // After an import wrote anything: the list behind shows it.
        std::function<void()> afterImport = {};
    };

    explicit ImportWindow(Options options, QWidget* parent = nullptr);
    ~ImportWindow() override;

    void setDialogs(std::unique_ptr<ImportFileDialogs> dialogs);

    // Reads the file and shows it; false (and the file shown before kept) when the
    // reader refuses it.
    bool openFile(const QString& path);
    void chooseFile();
    void startDryRun();
    void startImport();
    void cancel();
    void saveRefusedRows();

    ImportRows::Kind kind() const { return m_options.kind; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* dryRunButton() const { return m_dryRun; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveRefusedButton() const { return m_saveRefused; }
    QPushButton* closeButton() const { return m_close; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* fileLabel() const { return m_file; }
    QTableView* mappingTable() const { return m_mappingTable; }
    QTableView* reportTable() const { return m_reportTable; }
    // Null until a file was read.
    ImportMappingModel* mapping() const { return m_mapping; }
    ImportReportModel* report() const { return m_report; }
    ImportRun* run() const { return m_run; }
    // The combo above column `column` of the preview.
    QComboBox* fieldBox(int column) const;

Q_SIGNALS:
    // A dry run or an import ended, however.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* makeContent();
    QLayout* makeActions();
    void start(bool dryRun);
    void runEndedHere();
    void showMapping();
    void refreshButtons();
    void showMessage(const QString& text, bool problem);
    QString summaryText() const;
    int refusedCount() const;

    Options m_options;
    std::unique_ptr<ImportFileDialogs> m_dialogs;
    QString m_path;
    QChar m_separator = QLatin1Char(',');
    ImportMappingModel* m_mapping = nullptr;
    ImportReportModel* m_report;
    ImportRun* m_run;
    QLabel* m_heading;
    QLabel* m_file;
    QLabel* m_message;
    QLabel* m_summary;
    QTableView* m_mappingTable;
    QTableView* m_reportTable;
    QPushButton* m_choose;
    QPushButton* m_dryRun;
    QPushButton* m_import;
    QPushButton* m_cancel;
    QPushButton* m_saveRefused;
    QPushButton* m_close;
    QProgressBar* m_progress;
    QList<QComboBox*> m_fieldBoxes;
    bool m_closeWhenEnded = false;
};
