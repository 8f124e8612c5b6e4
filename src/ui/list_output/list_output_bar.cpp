/*
 * Takes a list from a button press to a file, a printer or a preview. A dialog is asked first,
 * then fetchThen loads the rows with AllRowsFetch and hands them to a continuation, which writes
 * the CSV, opens the preview or passes them to makePages for painting on a worker thread. One run
 * goes at a time, and the visible progress box is itself the mark of a run. The continuation is
 * called with the run still open and has to see that endRun is reached.
 */
#include "ui/list_output/list_output_bar.h"

#include "ui/list_output/all_rows_fetch.h"
#include "ui/list_output/list_csv.h"
#include "ui/list_output/list_output_dialogs.h"
#include "ui/list_output/list_print_layout.h"
#include "ui/print/print_memory.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/custom_snackbar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Turns the rows into plain texts up front, so painting needs neither the source nor the bar.
// Titles, widths and each row's cells follow the same column order and must stay parallel.
PrintedList printedListOf(const ListSource& source, const QList<DatatableRow>& rows)
{
    PrintedList list;
    list.heading = QStringLiteral("Silverbrook Library \u00B7 ") + source.title;
    list.scope = source.scopeText();
    list.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const DatatableColumn& column : source.columns) {
        list.titles.append(column.title);
        list.widths.append(column.effectiveWidth());
    }
    list.rows.reserve(rows.size());
    for (const DatatableRow& row : rows) {
        QStringList cells;
        for (const DatatableColumn& column : source.columns)
            cells.append(ListSource::shownText(column, row));
        list.rows.append(std::move(cells));
    }
    return list;
}

QString rowsText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

QString pagesText(int count)
{
    return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count);
}

}  // namespace

// Kept outside the unnamed namespaces around it so that it can be linked from other sources.
QPushButton* listBarButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(Theme::adminShell::listControlHeight);
    Theme::style::setRole(*button, Theme::style::Role::neutral);
    return button;
}

namespace {

// Printed lists are a kind of print job of their own: the printer and the paper chosen for them
// are remembered apart from the labels', cards' and receipts'.
const QString listJob = QStringLiteral("lists");

void restoreListPrinter(QPrinter& printer)
{
    const QString name = PrintMemory::printer(listJob);
    // A remembered printer may have been removed from the system since; then the default one
    // stays.
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull())
        printer.setPrinterName(name);
    bool known = false;
    // Empty or non-numeric text leaves `known` false, and the range check keeps a stray number
    // from being cast to a page size, so in both cases the printer's own paper stays.
    const int paper = PrintMemory::paper(listJob).toInt(&known);
    if (known && paper >= 0 && paper < QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paper)));
}

void rememberListPrinter(const QPrinter& printer)
{
    // An empty name does not overwrite the printer remembered earlier.
    if (!printer.printerName().isEmpty())
        PrintMemory::setPrinter(listJob, printer.printerName());
    PrintMemory::setPaper(listJob, QString::number(int(printer.pageLayout().pageSize().id())));
}

}  // namespace

ListOutputBar::ListOutputBar(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_dialogs(std::make_unique<ListOutputDialogs>())
{
    setObjectName(QStringLiteral("listOutputBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::space::medium);
    // A run hides the buttons' box, not the buttons: whether each button is shown belongs
    // to the row around the bar (which may have moved it into a menu).
    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(Theme::space::medium);
    row->addWidget(m_buttons);

    m_export = listBarButton(QStringLiteral("Export CSV\u2026"), QStringLiteral("exportCsvButton"), m_buttons);
    const auto withKey = [this](const QString& tip, const QString& key) {
        return m_options.shortcuts ? tip + QStringLiteral(" (") + key + QLatin1Char(')') : tip;
    };
    m_export->setToolTip(withKey(
        QStringLiteral("Every matching row, with the columns shown, as a CSV file"), QStringLiteral("Ctrl+Shift+E")));
    // With a narrowed list on offer the button opens a menu, so its click is not connected to an
    // export; otherwise one click exports directly.
    if (m_options.narrowed) {
        m_exportMenu = new QMenu(m_export);
        m_exportMenu->addAction(QStringLiteral("This list\u2026"), this, [this] { exportCsv(Which::Shown); });
        m_exportMenu->addAction(
            m_options.narrowed->label + QStringLiteral("\u2026"), this, [this] { exportCsv(Which::Narrowed); });
        m_export->setMenu(m_exportMenu);
    } else {
        connect(m_export, &QPushButton::clicked, this, [this] { exportCsv(Which::Shown); });
    }
    buttons->addWidget(m_export);

    m_print = listBarButton(QStringLiteral("Print\u2026"), QStringLiteral("printButton"), m_buttons);
    m_print->setToolTip(
        withKey(QStringLiteral("Every matching row on paper or as a PDF file"), QStringLiteral("Ctrl+P")));
    m_menu = new QMenu(m_print);
    m_menu->addAction(QStringLiteral("Print\u2026"), this, [this] { print(Paper::Printer); });
    m_menu->addAction(QStringLiteral("Print Preview\u2026"), this, [this] { print(Paper::Preview); });
    m_menu->addAction(QStringLiteral("Save as PDF\u2026"), this, [this] { print(Paper::Pdf); });
    if (m_options.narrowed) {
        const QString label = m_options.narrowed->label;
        m_menu->addSection(label);
        m_menu->addAction(
            label + QStringLiteral(": Print\u2026"), this, [this] { print(Paper::Printer, Which::Narrowed); });
        m_menu->addAction(
            label + QStringLiteral(": Print Preview\u2026"), this, [this] { print(Paper::Preview, Which::Narrowed); });
        m_menu->addAction(
            label + QStringLiteral(": Save as PDF\u2026"), this, [this] { print(Paper::Pdf, Which::Narrowed); });
    }
    m_print->setMenu(m_menu);
    buttons->addWidget(m_print);

    m_progress = new QWidget(this);
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(Theme::space::small);
    m_label = new QLabel(m_progress);
    // Plain text keeps the label from reading anything in it as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(m_progress);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    m_cancel = listBarButton(QStringLiteral("Cancel"), QStringLiteral("cancelOutputButton"), m_progress);
    connect(m_cancel, &QPushButton::clicked, this, &ListOutputBar::cancel);
    progress->addWidget(m_label);
    progress->addWidget(m_bar);
    progress->addWidget(m_cancel);
    // Hidden means idle: isRunning() reads this state, so the bar must start with the box hidden.
    m_progress->hide();
    row->addWidget(m_progress);

    // Everything after this return is for shortcuts only; set-up that every bar needs has to come
    // before it.
    if (!m_options.shortcuts)
        return;
    // Only while this bar's screen is the one shown (a hidden widget's shortcuts do not fire).
    auto* exportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this);
    // The keys act on the list as shown, even where the button offers a narrowed one as well.
    connect(exportKey, &QShortcut::activated, this, [this] { exportCsv(Which::Shown); });
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, [this] { print(Paper::Printer); });
}

ListOutputBar::~ListOutputBar()
{
    // Pages still being made stop at the next page; their device stays with them.
    if (m_stopPages)
        m_stopPages->store(true);
}

bool ListOutputBar::isRunning() const
{
    // Asked relative to the bar, so a run still counts as running while the screen around the bar
    // is hidden; isVisible() would say no then and let a second run start.
    return m_progress->isVisibleTo(this);
}

void ListOutputBar::setDialogs(std::unique_ptr<ListOutputDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

QString ListOutputBar::suggestedPath(Which which, const QString& suffix) const
{
    // Falls back to the shown list's stem when no narrowed list was given.
    const QString stem
        = which == Which::Narrowed && m_options.narrowed ? m_options.narrowed->fileStem : m_options.fileStem;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The ISO date follows the stem, so "books" with "csv" gives books-YYYY-MM-DD.csv.
    return QDir(folder).filePath(
        QStringLiteral("%1-%2.%3").arg(stem, QDate::currentDate().toString(Qt::ISODate), suffix));
}

void ListOutputBar::exportCsv(Which which)
{
    if (isRunning())
        return;
    // The dialog may answer after the bar is gone, so the callback holds a guarded pointer and
    // tests it before use. An empty path means nothing was chosen.
    QPointer<ListOutputBar> self(this);
    m_dialogs->askCsvFile(
        window(), suggestedPath(which, QStringLiteral("csv")), [self, which](const QString& path, bool mark) {
            if (!self || path.isEmpty())
                return;
            // An open dialog does not count as a run, so another one may have begun meanwhile;
            // fetchThen checks for that again.
            self->fetchThen(which, [self, path, mark](const ListSource& source, const QList<DatatableRow>& rows) {
                self->writeCsv(path, mark, source, rows);
            });
        });
}

void ListOutputBar::writeCsv(
    const QString& path, bool byteOrderMark, const ListSource& source, const QList<DatatableRow>& rows)
{
    const QString failure = writeListCsv(path, source, rows, {.byteOrderMark = byteOrderMark});
    // The buttons come back before the outcome is looked at, so success and failure both leave the
    // bar ready for the next run.
    endRun();
    if (!failure.isEmpty())
        return fail(failure);
    CustomSnackbar(m_options.messages)
        .showSnackbar(QStringLiteral("Exported"),
            QStringLiteral("%1 written to %2").arg(rowsText(rows.size()), QDir::toNativeSeparators(path)));
    Q_EMIT finished();
}

void ListOutputBar::print(Paper paper, Which which)
{
    if (isRunning())
        return;
    QPointer<ListOutputBar> self(this);
    if (paper == Paper::Pdf) {
        m_dialogs->askPdfFile(
            window(), suggestedPath(which, QStringLiteral("pdf")), [self, which](const QString& path) {
                if (!self || path.isEmpty())
                    return;
                self->fetchThen(which, [self, path](const ListSource& source, const QList<DatatableRow>& rows) {
                    // The writer is made only once the rows are here, so a load that fails or is
                    // cancelled leaves the chosen path untouched.
                    auto writer = std::make_shared<QPdfWriter>(path);
                    writer->setPageSize(QPageSize(QPageSize::A4));
                    writer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
                    writer->setResolution(300);
                    writer->setTitle(source.title);
                    writer->setCreator(QStringLiteral("Silverbrook Library"));
                    // The three texts are the message's title, its verb and the file, which
                    // makePages joins into something like "3 pages written to" and the path.
                    self->makePages(
                        writer, {QStringLiteral("Saved"), QStringLiteral("written to"), path}, source, rows);
                });
            });
        return;
    }
    // Shared ownership, because the printer is used in callbacks that run after this function has
    // returned.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (paper == Paper::Preview) {
        fetchThen(which, [self, printer](const ListSource& source, const QList<DatatableRow>& rows) {
            // The run ends before the preview opens, since no more rows are needed and the preview
            // has its own window.
            self->endRun();
            printer->setDocName(source.title);
            // The preview may ask for its pages again, for example after a change of paper, so the
            // list is captured by value and painted afresh each time.
            const PrintedList list = printedListOf(source, rows);
            self->m_dialogs->preview(self->window(), *printer, [list, printer](QPrinter& pages) {
                Q_UNUSED(printer);  // kept alive as long as the preview asks for pages
                paintList(pages, list);
            });
            Q_EMIT self->finished();
        });
        return;
    }
    // Restored before the dialog opens, so that it starts from the last choice; the new choice is
    // stored only if the dialog is accepted.
    restoreListPrinter(*printer);
    m_dialogs->askPrinter(window(), *printer, [self, printer, which](bool accepted) {
        if (!self || !accepted)
            return;
        rememberListPrinter(*printer);
        self->fetchThen(which, [self, printer](const ListSource& source, const QList<DatatableRow>& rows) {
            printer->setDocName(source.title);
            // The empty file name tells makePages that the device is a printer.
            self->makePages(printer, {QStringLiteral("Printed"), QStringLiteral("sent to"), QString()}, source, rows);
        });
    });
}

void ListOutputBar::fetchThen(Which which, std::function<void(const ListSource&, const QList<DatatableRow>&)> then)
{
    // Picks the function that gives the source, not the source itself, so the list is read as it
    // stands when loading starts. An unset function ends the call quietly.
    const std::function<ListSource()>& sourceOf
        = which == Which::Narrowed && m_options.narrowed ? m_options.narrowed->source : m_options.source;
    if (isRunning() || !sourceOf)
        return;
    const ListSource source = sourceOf();
    // Checked before the progress box appears, so there is no run to end here.
    if (!source.page)
        return fail(QStringLiteral("This list cannot be asked for whole."));
    m_fetch = new AllRowsFetch(source, m_options.settings, this);
    showRunning(QStringLiteral("Loading rows\u2026"));
    // A range of 0 to 0 makes the bar show plain activity until the first page brings a total.
    m_bar->setRange(0, 0);
    connect(m_fetch, &AllRowsFetch::progressed, this, [this](int received, int total) {
        m_label->setText(QStringLiteral("Loading rows: %1 of %2").arg(received).arg(total));
        // At least 1, because a total of 0 would turn the bar back into the activity display; 40
        // of 120 rows fill a third of it.
        m_bar->setRange(0, std::max(total, 1));
        m_bar->setValue(received);
    });
    connect(m_fetch, &AllRowsFetch::failed, this, [this](const QString& message) {
        // Deletion is put off because the fetch is still in the middle of emitting this signal.
        m_fetch->deleteLater();
        endRun();
        // An ended session arrives with an empty message and shows no failure here.
        if (!message.isEmpty())
            fail(message);
        Q_EMIT finished();
    });
    connect(m_fetch, &AllRowsFetch::finished, this, [this, then](const QList<DatatableRow>& rows) {
        // Copied from the fetch, so the continuation works with the very columns and filters the
        // rows were loaded for, even if the screen's list has changed since.
        const ListSource taken = m_fetch->source();
        m_fetch->deleteLater();
        then(taken, rows);
    });
    // Started after the connections, as a page that is ready at once could make the fetch emit
    // before start() returns.
    m_fetch->start();
}

void ListOutputBar::makePages(std::shared_ptr<QPagedPaintDevice> device, PagesOutcome outcome, const ListSource& source,
    const QList<DatatableRow>& rows)
{
    // Where the pages went: the file, or the printer the dialog chose.
    const QString where = outcome.file.isEmpty() ? static_cast<QPrinter*>(device.get())->printerName()
                                                 : QDir::toNativeSeparators(outcome.file);
    // After loading, the box is already visible; this changes its text, and the bar goes back to
    // plain activity because no page count is known yet.
    showRunning(QStringLiteral("Making pages\u2026"));
    m_bar->setRange(0, 0);
    // Each job gets a flag of its own, shared by the bar, the worker and the handler below, so it
    // outlives whichever goes first. It is atomic because the worker reads it while this thread
    // may set it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopPages = stop;
    // Tells cancel() that the handler below will end the run.
    m_making = true;
    auto* watcher = new QFutureWatcher<int>(this);
    // The worker gets its own copy of the list and a share of the device, so it needs nothing from
    // the bar.
    const PrintedList list = printedListOf(source, rows);
    // The pages are painted on a worker: a long list takes seconds, the window none.
    watcher->setFuture(
        QtConcurrent::run([device, list, stop] { return paintList(*device, list, [stop] { return stop->load(); }); }));
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher, stop, outcome, where, device] {
        const int pages = watcher->result();
        watcher->deleteLater();
        m_making = false;
        // The flag decides, not the page count: a cancel that comes after the last page was
        // painted still discards the PDF.
        const bool cancelled = stop->load();
        endRun();
        if (cancelled) {
            if (!outcome.file.isEmpty())
                QFile::remove(outcome.file);  // a PDF cut short is no document
            Q_EMIT finished();
            return;
        }
        // No pages at all is how paintList's failure is recognised.
        if (pages == 0)
            fail(QStringLiteral("The pages could not be made for %1.").arg(where));
        else
            CustomSnackbar(m_options.messages)
                .showSnackbar(outcome.title, QStringLiteral("%1 %2 %3").arg(pagesText(pages), outcome.verb, where));
        Q_EMIT finished();
    });
}

void ListOutputBar::cancel()
{
    // A cancelled fetch emits nothing more, so neither its failed nor its finished handler will
    // run to close the run.
    if (m_fetch) {
        m_fetch->cancel();
        m_fetch->deleteLater();
    }
    if (m_stopPages)
        m_stopPages->store(true);
    // While pages are being made the box stays up until the worker has stopped, and the watcher's
    // handler then ends the run. Ending it here as well would show the buttons too early and emit
    // finished() twice.
    if (!m_making) {
        endRun();
        Q_EMIT finished();
    }
}

void ListOutputBar::showRunning(const QString& text)
{
    m_label->setText(text);
    // Only the two boxes are swapped, so calling this again in mid-run, as makePages does after
    // loading, merely changes the text.
    m_buttons->hide();
    m_progress->show();
}

void ListOutputBar::endRun()
{
    m_progress->hide();
    m_buttons->show();
}

void ListOutputBar::fail(const QString& message)
{
    // Reports without ending a run; callers call endRun() first or fail before a run has begun.
    CustomSnackbar(m_options.messages).showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
}
