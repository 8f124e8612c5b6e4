#pragma once

#include "ui/list_output/list_source.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AllRowsFetch;
class ListOutputDialogs;
class MessageHost;
class QLabel;
class QMenu;
class QProgressBar;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;

// A neutral button of the height of the administration's list controls, as the output
// bars beside a list or a screen's header show them.
QPushButton* listBarButton(const QString& text, const QString& name, QWidget* parent);

// "Export CSV…" and "Print…" for a list: each takes the list as its screen shows it
// (`source`, asked at the press: the search, the columns shown, the filter row) and
// every row that matches from the service, page by page, then writes the CSV file or
// makes the pages (Qt's print dialog, a preview, or a PDF file without a printer).
// While rows come and pages are made the buttons give way to a progress bar with
// "Cancel"; the window stays usable. Ctrl+Shift+E exports and Ctrl+P prints while the
// bar's screen is shown (unless `shortcuts` is off). The outcome is a snackbar, a failure a card.
class ListOutputBar : public QWidget {
    Q_OBJECT
public:
    enum class Paper { Printer, Preview, Pdf };
    // The list as shown, or the narrower list offered beside it (the overdue lends).
    enum class Which { Shown, Narrowed };

    struct Narrowed {
        QString label;  // "Overdue lends"
        QString fileStem;
        std::function<ListSource()> source;
    };

    struct Options {
        std::function<ListSource()> source;
        ServiceSettings settings;
        MessageHost* messages = nullptr;
        QString fileStem;  // the file name offered: "books" → books-2027-01-03.csv
        // When set, both buttons open a menu that offers it too.
        std::optional<Narrowed> narrowed = std::nullopt;
        // Ctrl+Shift+E and Ctrl+P; off for a screen that shows several lists, where
        // one key could not say which list it means.
        bool shortcuts = true;
    };

    ListOutputBar(Options options, QWidget* parent = nullptr);
    ~ListOutputBar() override;

    QPushButton* exportButton() const { return m_export; }
    QPushButton* printButton() const { return m_print; }
    QMenu* printMenu() const { return m_menu; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* progressLabel() const { return m_label; }
    bool isRunning() const;

    // The windows asked (where to save, which printer); tests give their own.
    void setDialogs(std::unique_ptr<ListOutputDialogs> dialogs);

    void exportCsv(Which which = Which::Shown);
    void print(Paper paper, Which which = Which::Shown);
    void cancel();

Q_SIGNALS:
    // A run ended: written, printed, failed or cancelled.
    void finished();

private:
    // Asks every matching row, then hands them to `then` (unless cancelled).
    void fetchThen(Which which, std::function<void(const ListSource&, const QList<DatatableRow>&)> then);
    void writeCsv(const QString& path, bool byteOrderMark, const ListSource& source, const QList<DatatableRow>& rows);
    struct PagesOutcome {
        QString title;  // of the snackbar: "Saved", "Printed"
        QString verb;  // "written to", "sent to"
        QString file;  // the PDF file; empty for a printer
    };
    void makePages(std::shared_ptr<QPagedPaintDevice> device, PagesOutcome outcome, const ListSource& source,
        const QList<DatatableRow>& rows);
    void showRunning(const QString& text);
    void endRun();
    void fail(const QString& message);
    QString suggestedPath(Which which, const QString& suffix) const;

    Options m_options;
    std::unique_ptr<ListOutputDialogs> m_dialogs;
    QWidget* m_buttons;  // Export and Print, hidden while a run shows its progress
    QPushButton* m_export;
    QPushButton* m_print;
    QMenu* m_menu;
    QMenu* m_exportMenu = nullptr;
    QWidget* m_progress;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QPointer<AllRowsFetch> m_fetch;
    std::shared_ptr<std::atomic_bool> m_stopPages;  // the pages being made stop when set
    bool m_making = false;
};
