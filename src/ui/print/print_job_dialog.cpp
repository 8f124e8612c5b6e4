/*
 * Shows a print window whose behaviour comes from the callbacks in its options. refresh() turns
 * them into the summary text and the state of the three action buttons, while runAction() stores
 * the choices, runs the chosen PrintActions function and then emits ran(). The caller fills the
 * choices layout after construction and calls refresh() when a choice changes.
 */
#include "print_job_dialog.h"

#include "print_memory.h"
#include "ui/theme/theme.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PrintJobDialog::PrintJobDialog(Options options, QWidget* parent)
    : QDialog(parent)
    , m_options(std::move(options))
    , m_choices(new QVBoxLayout)
    , m_libraryName(new QLineEdit(PrintMemory::libraryName(), this))
    , m_summary(new QLabel(this))
{
    // Read from m_options, because `options` has already been moved from.
    setWindowTitle(m_options.job.title);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_choices);
    auto* form = new QFormLayout;
    m_libraryName->setAccessibleName(QStringLiteral("Library name"));
    form->addRow(QStringLiteral("Library name"), m_libraryName);
    layout->addLayout(form);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(this);
    m_preview = buttons->addButton(QStringLiteral("Preview…"), QDialogButtonBox::ActionRole);
    m_pdf = buttons->addButton(QStringLiteral("Save as PDF…"), QDialogButtonBox::ActionRole);
    m_print = buttons->addButton(QStringLiteral("Print…"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    m_print->setDefault(true);
    for (QPushButton* button : {m_preview, m_pdf, close}) {
        button->setMinimumHeight(Theme::size::dialogButton);
        Theme::style::setRole(*button, Theme::style::Role::neutral);
    }
    m_print->setMinimumHeight(Theme::size::dialogButton);
    Theme::style::setRole(*m_print, Theme::style::Role::primaryCompact);
    layout->addWidget(buttons);
    // Only rejected is connected: Print has the accept role, but nothing closes the window on
    // accepted, so it stays open after a run.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_preview, &QPushButton::clicked, this, [this] { runAction(&PrintActions::preview); });
    connect(m_print, &QPushButton::clicked, this, [this] { runAction(&PrintActions::print); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { runAction(&PrintActions::saveAsPdf); });
    // Calls the summary and ready callbacks before the constructor returns, so the widgets they
    // captured must exist already. It comes last because it needs the label and the buttons.
    refresh();
}

void PrintJobDialog::refresh()
{
    m_summary->setText(m_options.summary ? m_options.summary() : QString());
    // A missing ready callback counts as ready, just as a missing summary gives an empty text.
    const bool ready = !m_options.ready || m_options.ready();
    for (auto* button : {m_preview, m_print, m_pdf})
        button->setEnabled(ready);
}

void PrintJobDialog::runAction(void (*action)(QWidget*, const PrintJob&))
{
    // The name and the choices are stored before the action because the job's document is built
    // inside it and reads the library name from the settings.
    PrintMemory::setLibraryName(m_libraryName->text());
    if (m_options.beforeRun)
        m_options.beforeRun();
    // The run reports to the window that opened this one, which outlives it.
    action(parentWidget() ? parentWidget() : this, m_options.job);
    // Emitted after the action returns, even when its dialog was cancelled. By then a newly chosen
    // printer has been stored, so listeners can read it, though pages may still be in the making.
    Q_EMIT ran();
}
