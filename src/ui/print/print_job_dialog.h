#pragma once

#include "print_actions.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The print window of a job: the job's own choices (a sheet, a receipt format) on top, what will
// come out ("21 labels on 1 page"), the library's name as printed, and Preview, Print and Save as
// PDF. The window stays open after a run, so a person can print the same again or change a choice.
class PrintJobDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        PrintJob job;
        // What will come out, or why nothing can ("The labels are 230 mm wide…"); asked on every change.
        std::function<QString()> summary;
        std::function<bool()> ready;  // false disables the three actions
        std::function<void()> beforeRun;  // keeps the choices for next time
    };
    PrintJobDialog(Options options, QWidget* parent = nullptr);

    QVBoxLayout* choices() const { return m_choices; }
    const PrintJob& job() const { return m_options.job; }
    // Asks summary() and ready() again; the choices call it when they change.
    void refresh();

    QPushButton* previewButton() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* pdfButton() const { return m_pdf; }
    QLabel* summaryLabel() const { return m_summary; }

Q_SIGNALS:
    // An action was asked for (its dialog may have chosen another printer).
    void ran();

private:
    void runAction(void (*action)(QWidget*, const PrintJob&));

    Options m_options;
    QVBoxLayout* m_choices;
    QLineEdit* m_libraryName;
    QLabel* m_summary;
    QPushButton* m_preview;
    QPushButton* m_print;
    QPushButton* m_pdf;
};
