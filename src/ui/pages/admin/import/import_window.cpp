/*
 * Leads a person from choosing a CSV file through mapping its columns to a dry run or a real
 * import, and then to the report and a file of the refused rows. openFile replaces the mapping
 * model and clears the old report; start hands the model's records and mapping to the ImportRun,
 * whose signals move the progress bar and finally bring runEndedHere. While a run is going the
 * file and mapping are locked and closing is put off until it ends. refreshButtons derives what is
 * enabled from the run, the mapping and the report, so it follows each change to them.
 */
#include "ui/pages/admin/import/import_window.h"

#include "core/csv/refused_rows.h"
#include "cubit/import/import_run.h"
#include "ui/pages/admin/import/import_file_dialogs.h"
#include "ui/pages/admin/import/import_mapping_model.h"
#include "ui/pages/admin/import/import_report_model.h"
#include "ui/theme/theme.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString kindWord(ImportRows::Kind kind)
{
    return kind == ImportRows::Kind::Users ? QStringLiteral("readers") : QStringLiteral("books");
}

// Used in every message that counts rows, so that one row is not called "1 rows".
QString rowsText(int n)
{
    return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
}

QTableView* makeTable(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    Theme::style::setRole(*table, Theme::style::Role::dataTable);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->horizontalHeader()->setHighlightSections(false);
    // Titles at the left of their columns, as over the lists' tables.
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return table;
}

}  // namespace

ImportWindow::ImportWindow(Options options, QWidget* parent)
    : QDialog(parent)
    , m_options(std::move(options))
    , m_dialogs(std::make_unique<ImportFileDialogs>())
    , m_report(new ImportReportModel(this))
    , m_run(new ImportRun(m_options.settings, this))
{
    setObjectName(QStringLiteral("importWindow"));
    const QString what = kindWord(m_options.kind);
    // Set before makeContent, which copies the window title into the heading.
    setWindowTitle(QStringLiteral("Import %1 from CSV").arg(what));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Theme::space::medium);
    column->setSpacing(Theme::space::medium);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("importScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(makeContent());
    column->addWidget(scroll, 1);
    QLayout* actions = makeActions();
    actions->setContentsMargins(Theme::space::large, 0, Theme::space::large, 0);
    column->addLayout(actions);

    connect(m_run, &ImportRun::progressed, this, [this](int done, int total) {
        // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so the maximum is
        // kept at 1 or more.
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(done);
    });
    connect(m_run, &ImportRun::ended, this, &ImportWindow::runEndedHere);

    setMinimumSize(480, 320);
    // Nine tenths of the parent's window, up to 1100 by 780: a 1000 by 800 window gives 900 by
    // 720. Without a parent 1280 by 800 is assumed, which gives 1100 by 720.
    const QSize room = parent ? parent->window()->size() : QSize(1280, 800);
    resize(std::min(1100, room.width() * 9 / 10), std::min(780, room.height() * 9 / 10));
    // Last, as it touches widgets made by both makeContent and makeActions; it also gives the
    // buttons their first state, with no file open.
    refreshButtons();
}

// Defined here because destroying m_dialogs needs the complete type of ImportFileDialogs.
ImportWindow::~ImportWindow() = default;

QWidget* ImportWindow::makeContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::space::large, Theme::space::large, Theme::space::large, 0);
    column->setSpacing(Theme::space::medium);

    m_heading = new QLabel(windowTitle(), content);
    m_heading->setObjectName(QStringLiteral("importHeading"));
    column->addWidget(m_heading);

    auto* fileRow = new QHBoxLayout;
    m_choose = new QPushButton(QStringLiteral("&Choose file…"), content);
    m_choose->setObjectName(QStringLiteral("importChoose"));
    m_choose->setAccessibleName(QStringLiteral("Choose a CSV file"));
    Theme::style::setRole(*m_choose, Theme::style::Role::primaryCompact);
    connect(m_choose, &QPushButton::clicked, this, &ImportWindow::chooseFile);
    m_file = new QLabel(
        QStringLiteral("No file chosen. A CSV file in UTF-8, its first line naming the columns."), content);
    m_file->setObjectName(QStringLiteral("importFile"));
    m_file->setWordWrap(true);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_choose);
    fileRow->addWidget(m_file, 1);
    column->addLayout(fileRow);

    m_message = new QLabel(content);
    m_message->setObjectName(QStringLiteral("importMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setAccessibleName(QStringLiteral("Import message"));
    m_message->hide();
    column->addWidget(m_message);

    auto* mappingTitle
        = new QLabel(QStringLiteral("The file's first rows, and the field each column goes to:"), content);
    mappingTitle->setWordWrap(true);
    column->addWidget(mappingTitle);
    m_mappingTable = makeTable(QStringLiteral("importMapping"), QStringLiteral("Columns of the file"), content);
    // Tab walks the field combos, not the cells.
    m_mappingTable->setTabKeyNavigation(false);
    m_mappingTable->setMinimumHeight(170);
    mappingTitle->setBuddy(m_mappingTable);
    column->addWidget(m_mappingTable, 2);

    m_summary = new QLabel(content);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAccessibleName(QStringLiteral("Import summary"));
    m_summary->hide();
    column->addWidget(m_summary);

    m_reportTable = makeTable(QStringLiteral("importReport"), QStringLiteral("Report per row"), content);
    // The report model lives as long as the window and is refilled after each run. The mapping
    // table gets its model in showMapping instead, since each opened file brings a new one.
    m_reportTable->setModel(m_report);
    m_reportTable->verticalHeader()->hide();
    QHeaderView* header = m_reportTable->horizontalHeader();
    // Widths from the words the columns hold, not measured row by row: a report of
    // 10 000 rows would be measured whole on every change.
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics metrics(m_reportTable->font());
    const int padding = 2 * Theme::space::medium;
    header->resizeSection(ImportReportModel::RowColumn, metrics.horizontalAdvance(QStringLiteral("000000")) + padding);
    header->resizeSection(
        ImportReportModel::OutcomeColumn, metrics.horizontalAdvance(QStringLiteral("Would create")) + padding);
    header->resizeSection(ImportReportModel::NameColumn, 180);
    // The reason or note takes whatever width the other three columns leave.
    header->setStretchLastSection(true);
    m_reportTable->setMinimumHeight(170);
    m_reportTable->hide();
    column->addWidget(m_reportTable, 3);
    return content;
}

QLayout* ImportWindow::makeActions()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::space::medium);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    m_progress->setAccessibleName(QStringLiteral("Rows sent"));
    m_progress->setFormat(QStringLiteral("%v of %m rows"));
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("importCancel"));
    m_cancel->setToolTip(QStringLiteral("Stops after the rows on their way"));
    m_cancel->hide();
    Theme::style::setRole(*m_cancel, Theme::style::Role::neutral);
    connect(m_cancel, &QPushButton::clicked, this, &ImportWindow::cancel);

    m_saveRefused = new QPushButton(QStringLiteral("&Save refused rows…"), this);
    m_saveRefused->setObjectName(QStringLiteral("importSaveRefused"));
    m_saveRefused->setToolTip(QStringLiteral("A CSV file of the refused rows with the reason beside each, to mend "
                                             "and import again"));
    Theme::style::setRole(*m_saveRefused, Theme::style::Role::neutral);
    connect(m_saveRefused, &QPushButton::clicked, this, &ImportWindow::saveRefusedRows);

    m_dryRun = new QPushButton(QStringLiteral("&Dry run"), this);
    m_dryRun->setObjectName(QStringLiteral("importDryRun"));
    m_dryRun->setToolTip(QStringLiteral("Reports what the import would do, and changes nothing"));
    Theme::style::setRole(*m_dryRun, Theme::style::Role::primaryCompact);
    connect(m_dryRun, &QPushButton::clicked, this, &ImportWindow::startDryRun);

    m_import = new QPushButton(QStringLiteral("&Import"), this);
    m_import->setObjectName(QStringLiteral("importStart"));
    Theme::style::setRole(*m_import, Theme::style::Role::primaryCompact);
    connect(m_import, &QPushButton::clicked, this, &ImportWindow::startImport);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("importClose"));
    Theme::style::setRole(*m_close, Theme::style::Role::neutral);
    connect(m_close, &QPushButton::clicked, this, &ImportWindow::close);

    // Enter presses no button: an import is not started by a stray key.
    for (QPushButton* b : {m_choose, m_cancel, m_saveRefused, m_dryRun, m_import, m_close}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(Theme::adminShell::listControlHeight);
    }
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    row->addStretch();
    row->addWidget(m_saveRefused);
    row->addWidget(m_dryRun);
    row->addWidget(m_import);
    row->addWidget(m_close);
    return row;
}

// Takes ownership. The pointer must not be null, since choosing and saving call through it
// unchecked.
void ImportWindow::setDialogs(std::unique_ptr<ImportFileDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void ImportWindow::chooseFile()
{
    if (m_run->isRunning())
        return;
    // The dialog answers later, when this window may already be deleted; the QPointer is then null
    // and the answer is dropped. An empty path means the person cancelled, and what is open stays.
    m_dialogs->askFileToRead(this, [window = QPointer(this)](const QString& path) {
        if (window && !path.isEmpty())
            window->openFile(path);
    });
}

bool ImportWindow::openFile(const QString& path)
{
    // Asked again although chooseFile has asked: the answer comes later, and a run must keep the
    // mapping and records it was started with.
    if (m_run->isRunning())
        return false;
    const QString name = QFileInfo(path).fileName();
    CsvReader::Result read = CsvReader::readFile(path);
    QString refusal = read.error;
    // The header counts as a record, so at least 2 are needed. A read error goes first, as its
    // records say nothing about the file.
    if (refusal.isEmpty() && read.records.isEmpty())
        refusal = QStringLiteral("The file is empty.");
    else if (refusal.isEmpty() && read.records.size() < 2)
        refusal = QStringLiteral("The file has only its header line: there is no row to import.");
    if (!refusal.isEmpty()) {
        // What was shown before stays as it was.
        showMessage(QStringLiteral("“%1” was not read: %2").arg(name, refusal), true);
        return false;
    }
    // Reached only with a usable file, so the path, the separator and the mapping model always
    // describe the same one; saving the refused rows relies on that.
    m_path = path;
    m_separator = read.separator;
    auto* mapping = new ImportMappingModel(m_options.kind, std::move(read.records), this);
    // The new model becomes current before the old one goes: showMapping still needs the old
    // model, which the view holds, to find and remove its combos. For the first file the deleted
    // pointer is null, which does nothing.
    std::swap(m_mapping, mapping);
    showMapping();  // done with the old model
    delete mapping;
    // The old report speaks of lines in the old file. Kept, its refused rows would be matched with
    // the new file's records on saving.
    m_report->clear();
    m_reportTable->hide();
    m_summary->hide();
    m_file->setText(QStringLiteral("“%1”: %2 to import.").arg(name, rowsText(m_mapping->rowsInFile())));
    m_file->setToolTip(QDir::toNativeSeparators(path));
    if (m_mapping->mapsAnything())
        showMessage(QStringLiteral("Check the field above each column, then try a dry run."), false);
    else
        showMessage(QStringLiteral("No column's header names a field: choose the field above each column."), false);
    refreshButtons();
    return true;
}

void ImportWindow::showMapping()
{
    // The old file's combos go through the view, which forgets each (and deletes it later).
    if (QAbstractItemModel* old = m_mappingTable->model())
        for (int c = 0; c < m_fieldBoxes.size(); ++c)
            m_mappingTable->setIndexWidget(old->index(ImportMappingModel::fieldRow, c), nullptr);
    m_fieldBoxes.clear();
    m_mappingTable->setModel(m_mapping);
    const QList<ImportRows::Field> fields = ImportRows::fields(m_options.kind);
    const QStringList header = m_mapping->header();
    for (int c = 0; c < m_mapping->columnCount(); ++c) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("importField%1").arg(c));
        // The combo's items are shifted by one against the fields: item 0 is "(ignore)" and item 1
        // is field 0. Each item therefore carries its field as data, and code reads or finds that
        // rather than the position.
        box->addItem(m_mapping->fieldLabel(ImportRows::ignored), ImportRows::ignored);
        for (int f = 0; f < fields.size(); ++f)
            box->addItem(fields.at(f).label, f);
        const QString columnName = m_mapping->headerData(c, Qt::Horizontal).toString();
        box->setAccessibleName(QStringLiteral("Field for the column “%1”").arg(columnName));
        box->setCurrentIndex(box->findData(m_mapping->mapping().value(c, ImportRows::ignored)));
        // `activated` is sent only for a person's choice, so setting the combo from code does not
        // come back into setField.
        connect(box, &QComboBox::activated, this,
            [this, c, box](int item) { m_mapping->setField(c, box->itemData(item).toInt()); });
        m_mappingTable->setIndexWidget(m_mapping->index(ImportMappingModel::fieldRow, c), box);
        m_fieldBoxes.append(box);
    }
    // One choice can change two columns, the chosen one and the one that lost the field, and this
    // brings each combo in line with the mapping. The connection belongs to the current model and
    // ends when that model is deleted for the next file.
    connect(m_mapping, &ImportMappingModel::fieldChanged, this, [this](int c) {
        if (QComboBox* box = fieldBox(c)) {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(box->findData(m_mapping->mapping().value(c, ImportRows::ignored)));
        }
        refreshButtons();
    });
    m_mappingTable->resizeColumnsToContents();
    for (int c = 0; c < m_mapping->columnCount(); ++c) {
        // Long contents are cut at 320 pixels, but a column is never narrower than its combo
        // needs: contents of 600 pixels with a combo needing 200 give 320, contents of 50 give
        // 200.
        const int wide = std::max(m_fieldBoxes.at(c)->sizeHint().width() + Theme::space::medium,
            std::min(m_mappingTable->columnWidth(c), 320));
        m_mappingTable->setColumnWidth(c, wide);
    }
    // Every record may be without fields, and then there is no combo to take the height from.
    if (!m_fieldBoxes.isEmpty())
        m_mappingTable->setRowHeight(
            ImportMappingModel::fieldRow, m_fieldBoxes.first()->sizeHint().height() + Theme::space::small);
    // Tab goes from the table through the combos, left to right, then on.
    QWidget* previous = m_mappingTable;
    for (QComboBox* box : m_fieldBoxes) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
}

// Gives null for a column without a combo, so callers test the result.
QComboBox* ImportWindow::fieldBox(int column) const
{
    return column >= 0 && column < m_fieldBoxes.size() ? m_fieldBoxes.at(column) : nullptr;
}

void ImportWindow::startDryRun()
{
    start(true);
}

void ImportWindow::startImport()
{
    start(false);
}

void ImportWindow::start(bool dryRun)
{
    // The buttons are disabled in these cases too; the check also holds for calls that do not come
    // from a button.
    if (!m_mapping || m_run->isRunning() || !m_mapping->mapsAnything())
        return;
    // The earlier report goes before the run starts, so its rows are not taken for results of this
    // one.
    m_report->clear();
    m_summary->hide();
    m_progress->setRange(0, std::max(1, m_mapping->rowsInFile()));
    m_progress->setValue(0);
    // A run that did not start sends no end to wait for, so the running message and the button
    // changes are skipped.
    if (!m_run->start(m_options.kind, m_mapping->records(), m_mapping->mapping(), dryRun))
        return;
    showMessage(dryRun ? QStringLiteral("Checking %1 with the library…").arg(rowsText(m_run->rowsTotal()))
                       : QStringLiteral("Importing %1…").arg(rowsText(m_run->rowsTotal())),
        false);
    refreshButtons();
    // Comes after refreshButtons, because Cancel is disabled until then and a disabled button
    // cannot take the focus.
    m_cancel->setFocus();
}

void ImportWindow::cancel()
{
    if (!m_run->isRunning())
        return;
    // Only asks the run to stop. The report and the summary come when the run ends, through
    // runEndedHere, which also hides Cancel again.
    m_run->cancel();
    // One request is enough; refreshButtons keeps the button disabled for as long as the run is
    // cancelling.
    m_cancel->setEnabled(false);
    showMessage(QStringLiteral("Stopping once the library has answered for the rows on their way…"), false);
}

void ImportWindow::runEndedHere()
{
    // A real import that was cancelled or failed part of the way has still written the rows done
    // so far, so it counts here; a dry run never does.
    const bool wrote = !m_run->isDryRun() && m_run->rowsDone() > 0;
    // setRows asks for all the names before it returns, so they come from the mapping this run was
    // made with, which was locked meanwhile.
    m_report->setRows(m_run->outcomes(), m_run->isDryRun(),
        [model = QPointer(m_mapping)](int line) { return model ? model->rowName(line) : QString(); });
    m_reportTable->setVisible(m_report->rowCount() > 0);
    m_summary->setText(summaryText());
    m_summary->show();
    if (m_run->ending() == ImportRun::Ending::Failed) {
        QString text = m_run->failure();
        // Only a real import and a dry run that lost their session get this advice added; other
        // failures show the run's own text alone.
        if (m_run->sessionEnded())
            text += QStringLiteral(" Sign in again in the main window, then run it again here: the rows already "
                                   "imported are found again, not made twice.");
        showMessage(text, true);
    } else {
        m_message->hide();
    }
    // After the report is filled, since the button for saving refused rows depends on its count.
    refreshButtons();
    Q_EMIT runEnded();
    // Called only when something was written, so a dry run, or an import that failed before its
    // first answer, causes no needless refresh.
    if (wrote && m_options.afterImport)
        m_options.afterImport();
    // Last, because closing deletes the window. The flag was set by an attempt to close during the
    // run, which is now carried out.
    if (m_closeWhenEnded)
        close();
}

// Words the end of the run from its counts and its ending. An import cancelled after 200 of 500
// rows reads "Import stopped after 200 of 500 rows", then the counts, then "The other 300 rows
// were not sent."
QString ImportWindow::summaryText() const
{
    const ImportRun::Counts n = m_run->counts();
    const bool dry = m_run->isDryRun();
    const QString counts = dry
        ? QStringLiteral("%1 would be created, %2 reused, %3 refused").arg(n.created).arg(n.reused).arg(n.refused)
        : QStringLiteral("%1 created, %2 reused, %3 refused").arg(n.created).arg(n.reused).arg(n.refused);
    const int done = m_run->rowsDone();
    const int total = m_run->rowsTotal();
    switch (m_run->ending()) {
    case ImportRun::Ending::Done:
        return dry ? QStringLiteral("Dry run of %1: %2. Nothing was written.").arg(rowsText(total), counts)
                   : QStringLiteral("Imported %1: %2.").arg(rowsText(total), counts);
    case ImportRun::Ending::Cancelled:
        return (dry ? QStringLiteral("Dry run stopped after %1 of %2 rows: %3. Nothing was written.")
                    : QStringLiteral("Import stopped after %1 of %2 rows: %3. The other %4 were not sent."))
            .arg(QString::number(done), QString::number(total), counts, rowsText(total - done));
    case ImportRun::Ending::Failed:
        break;
    }
    // A failure before any row was answered has only zeros to count, so it gets a plain sentence
    // instead.
    if (done == 0)
        return dry ? QStringLiteral("The dry run did not get through: no row was checked.")
                   : QStringLiteral("The import did not get through: no row was imported.");
    return (dry ? QStringLiteral("The dry run stopped after %1 of %2 rows: %3.")
                : QStringLiteral("The import stopped after %1 of %2 rows: %3. The other %4 were not imported."))
        .arg(QString::number(done), QString::number(total), counts, rowsText(total - done));
}

// Counted from the report shown rather than from the run, so it is 0 as soon as the report is
// cleared.
int ImportWindow::refusedCount() const
{
    return int(std::count_if(m_report->rows().begin(), m_report->rows().end(),
        [](const ImportRowOutcome& r) { return r.outcome == ImportRowOutcome::Outcome::Refused; }));
}

void ImportWindow::saveRefusedRows()
{
    if (!m_mapping || refusedCount() == 0 || m_run->isRunning())
        return;
    const QFileInfo source(m_path);
    // Suggests a name beside the source and drops only the last extension: "books.csv" becomes
    // "books-refused.csv", "books.old.csv" becomes "books.old-refused.csv".
    const QString suggested = source.dir().filePath(source.completeBaseName() + QStringLiteral("-refused.csv"));
    m_dialogs->askFileToSave(this, suggested, [window = QPointer(this)](const QString& path, bool byteOrderMark) {
        // The answer comes later, so the window and its mapping are tested again; an empty path is
        // a cancel and shows no message.
        if (!window || path.isEmpty() || !window->m_mapping)
            return;
        const int refused = window->refusedCount();
        // Records and outcomes are read now, not when the dialog opened, so both belong to the
        // file currently open. The new file keeps the separator of the source, and an empty result
        // means it was saved.
        const QString failure = RefusedRows::save(path, window->m_mapping->records(), window->m_report->rows(),
            {.separator = window->m_separator, .byteOrderMark = byteOrderMark});
        if (failure.isEmpty())
            window->showMessage(QStringLiteral("%1 refused written to “%2”, with the reason in the last column.")
                                    .arg(rowsText(refused), QFileInfo(path).fileName()),
                false);
        else
            window->showMessage(failure, true);
    });
}

// Works everything out anew from the current state, so calling it once too often does no harm,
// while a change without it leaves stale buttons.
void ImportWindow::refreshButtons()
{
    const bool running = m_run->isRunning();
    // The mapping is null until a first file is opened, and a mapping that ignores every column
    // has nothing to send.
    const bool ready = m_mapping && m_mapping->mapsAnything() && !running;
    m_choose->setEnabled(!running);
    m_dryRun->setEnabled(ready);
    m_import->setEnabled(ready);
    m_saveRefused->setEnabled(!running && refusedCount() > 0);
    for (QComboBox* box : m_fieldBoxes)
        box->setEnabled(!running);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_cancel->setEnabled(running && !m_run->isCancelling());
}

void ImportWindow::showMessage(const QString& text, bool problem)
{
    m_message->setText(text);
    // Style sheets can select on this property, but Qt does not restyle a widget when a dynamic
    // property changes; taking the style off and putting it on again applies the new look.
    m_message->setProperty("problem", problem);
    m_message->style()->unpolish(m_message);
    m_message->style()->polish(m_message);
    m_message->show();
}

void ImportWindow::closeEvent(QCloseEvent* event)
{
    // Rows on their way are written whatever the window does: it stays to say what was done.
    if (m_run->isRunning()) {
        // Remembered so that the person need not close twice: runEndedHere closes the window once
        // the answers are in.
        m_closeWhenEnded = true;
        cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the same delay is needed as in closeEvent; otherwise
// the key would dismiss the window in the middle of a run.
void ImportWindow::reject()
{
    if (m_run->isRunning()) {
        m_closeWhenEnded = true;
        cancel();
        return;
    }
    QDialog::reject();
}
