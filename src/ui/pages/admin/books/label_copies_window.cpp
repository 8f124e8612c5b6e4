/*
 * Gathers the copies that one of three choices describes and hands them to the label print window.
 * A press on "Print labels…" turns the chosen fields into a CopyQuery and asks the library for one
 * page after another, each answer starting the next request, while m_copies grows. Labels are made
 * only after the last page, so a run that fails on the way opens no print window. setBusy switches
 * the controls between choosing and fetching, and the message label tells why a run gave nothing.
 */
#include "ui/pages/admin/books/label_copies_window.h"

#include "ui/print/copy_labels.h"
#include "ui/print/print_dialogs.h"
#include "ui/theme/theme.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

LabelCopiesWindow::LabelCopiesWindow(ServiceSettings settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("labelCopiesWindow"));
    setWindowTitle(tr("Print labels"));
    // The window deletes itself when it is closed, so whoever opens it must create it with new and
    // must not use a bare pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Theme::space::medium);
    column->addWidget(new QLabel(tr("Which copies get a label?"), this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Theme::space::medium);
    m_bySearch = new QRadioButton(tr("The copies of the books matching"), this);
    m_bySearch->setObjectName(QStringLiteral("bySearch"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("labelSearch"));
    m_search->setPlaceholderText(tr("Title or author"));
    m_search->setAccessibleName(tr("Search for books"));
    grid->addWidget(m_bySearch, 0, 0);
    grid->addWidget(m_search, 0, 1, 1, 3);

    m_bySince = new QRadioButton(tr("The copies of every book added since"), this);
    m_bySince->setObjectName(QStringLiteral("bySince"));
    m_since = new QDateEdit(QDate::currentDate().addDays(-7), this);
    m_since->setObjectName(QStringLiteral("labelSince"));
    m_since->setCalendarPopup(true);
    m_since->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_since->setAccessibleName(tr("Added since"));
    grid->addWidget(m_bySince, 1, 0);
    grid->addWidget(m_since, 1, 1, 1, 3);

    m_byRange = new QRadioButton(tr("The copies with barcodes from"), this);
    m_byRange->setObjectName(QStringLiteral("byRange"));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("labelFrom"));
    m_from->setPlaceholderText(QStringLiteral("C000100"));
    m_from->setAccessibleName(tr("First barcode"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("labelTo"));
    m_to->setPlaceholderText(QStringLiteral("C000150"));
    m_to->setAccessibleName(tr("Last barcode"));
    grid->addWidget(m_byRange, 2, 0);
    grid->addWidget(m_from, 2, 1);
    grid->addWidget(new QLabel(tr("to"), this), 2, 2);
    grid->addWidget(m_to, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);

    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {m_bySearch, m_bySince, m_byRange})
        group->addButton(b);
    // One choice is checked from the start and the group keeps exactly one checked, so query() can
    // take the range as its plain else.
    m_bySearch->setChecked(true);
    // Typing into a choice's field chooses it.
    connect(m_search, &QLineEdit::textEdited, m_bySearch, [this] { m_bySearch->setChecked(true); });
    // The starting date was set before this connection, so it does not move the choice away from
    // the search. Unlike textEdited, dateChanged also fires when code changes the date, and that
    // selects this choice too.
    connect(m_since, &QDateEdit::dateChanged, m_bySince, [this] { m_bySince->setChecked(true); });
    for (QLineEdit* end : {m_from, m_to})
        connect(end, &QLineEdit::textEdited, m_byRange, [this] { m_byRange->setChecked(true); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("labelProgress"));
    m_progress->setFormat(tr("%v of %m copies"));
    m_progress->hide();
    column->addWidget(m_progress);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labelMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Stop"), this);
    m_cancel->setObjectName(QStringLiteral("labelStop"));
    m_cancel->hide();
    Theme::style::setRole(*m_cancel, Theme::style::Role::neutral);
    m_print = new QPushButton(tr("Print labels…"), this);
    m_print->setObjectName(QStringLiteral("labelPrint"));
    m_print->setDefault(true);
    Theme::style::setRole(*m_print, Theme::style::Role::primaryCompact);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_print);
    column->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, &LabelCopiesWindow::start);
    // The pages received so far stay in m_copies until the next start() clears them.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_fetch.drop();
        setBusy(false);
        fail(tr("Stopped: no labels were made."));
    });
    setMinimumWidth(560);
}

// Range leaves the switch and shares the last return, so the function returns a button on every
// path.
QRadioButton* LabelCopiesWindow::choiceButton(Choice choice) const
{
    switch (choice) {
    case Choice::Search:
        return m_bySearch;
    case Choice::Since:
        return m_bySince;
    case Choice::Range:
        break;
    }
    return m_byRange;
}

// setText does not emit textEdited, so filling the field from code leaves the checked choice as it
// is.
void LabelCopiesWindow::setSearchText(const QString& text)
{
    m_search->setText(text.trimmed());
}

// Reads only the fields of the checked choice, so text left in the others does not matter. Text is
// trimmed first: a field holding just spaces counts as empty and is refused with a message.
std::optional<CopyQuery> LabelCopiesWindow::query()
{
    CopyQuery query;
    if (m_bySearch->isChecked()) {
        query.search = m_search->text().trimmed();
        if (query.search.isEmpty()) {
            fail(tr("Type a title or an author's name to search for."));
            return std::nullopt;
        }
    } else if (m_bySince->isChecked()) {
        // A date edit always holds a date, so this choice cannot be incomplete.
        query.since = m_since->date();
    } else {
        query.from = m_from->text().trimmed();
        query.to = m_to->text().trimmed();
        if (query.from.isEmpty() || query.to.isEmpty()) {
            fail(tr("Type the first and the last barcode of the range."));
            return std::nullopt;
        }
    }
    return query;
}

void LabelCopiesWindow::start()
{
    // Hidden before query() runs, because query() may show a new message of its own.
    m_message->hide();
    const auto asked = query();
    if (!asked)
        return;
    // The copies of the last run go only once the new query is complete; an incomplete one leaves
    // them in place.
    m_copies.clear();
    m_progress->setRange(0, 0);  // busy until the first page tells how many
    setBusy(true);
    fetchPage(*asked, 1);
}

// Fetches one page and, from its answer, the next. The callbacks hold their own copies of query
// and page, since they may run after this call has returned.
void LabelCopiesWindow::fetchPage(CopyQuery query, int page)
{
    m_fetch.run(
        this, AdminCopyService(m_settings).find(query, page),
        [this, query, page](Pagination<Copy> found) {
            // Moving the copies out leaves the list at its length, so the check for an empty page
            // below still works.
            for (Copy& copy : found.records)
                m_copies.push_back(std::move(copy));
            // If the library reports fewer copies than have arrived, the number received becomes
            // the maximum, which keeps the value within the range. With 50 of 120 copies in, the
            // bar reads "50 of 120 copies".
            m_progress->setRange(0, std::max(found.totalRecords, int(m_copies.size())));
            m_progress->setValue(int(m_copies.size()));
            // Pages count from 1: of 3 pages, 1 and 2 ask for the next and 3 finishes. An empty
            // page finishes as well, so a page count that is too high does not lead to requests
            // without end.
            if (page < found.totalPage && !found.records.empty())
                fetchPage(query, page + 1);
            else
                finish();
        },
        [this](const QString& message) {
            // Copies from earlier pages stay in m_copies, but finish() is not called, so no
            // partial set of labels is printed.
            setBusy(false);
            fail(message.isEmpty() ? tr("The library did not send the copies.") : message);
        });
}

// The controls are freed first, so the window is ready for another run whichever way this ends.
// The labels can be empty although copies came, so the message depends on m_copies.
void LabelCopiesWindow::finish()
{
    setBusy(false);
    const QList<LabelItem> labels = labelsOfCopies(m_copies);
    if (labels.isEmpty()) {
        fail(m_copies.empty() ? tr("No copy matches: there is nothing to print.")
                              : tr("Every matching copy is lost: there is nothing to print."));
        return;
    }
    PrintDialogs::labels(this, labels);
}

void LabelCopiesWindow::fail(const QString& message)
{
    m_message->setText(message);
    m_message->show();
}

// While a run is on, the print button and the choices are disabled, so a second run cannot be
// started from the window and the fields keep showing what was asked for.
void LabelCopiesWindow::setBusy(bool busy)
{
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    m_print->setEnabled(!busy);
    for (QWidget* w :
        std::initializer_list<QWidget*>{m_bySearch, m_bySince, m_byRange, m_search, m_since, m_from, m_to})
        w->setEnabled(!busy);
}
