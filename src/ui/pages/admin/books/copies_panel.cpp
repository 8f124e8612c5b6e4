/*
 * Shows a book's copies in a table and lets the librarian add, mark, remove and label them. The
 * table is never edited directly: a change goes to the service, and when it succeeds changed()
 * loads the list again and show() rebuilds the rows. m_copies holds the copies in row order, which
 * is how selected() gets from a row to its copy. After such a change show() also emits the new
 * quantity, which the book form takes over. Failures end in refuse(), which shows the message
 * under the table.
 */
#include "ui/pages/admin/books/copies_panel.h"

#include "core/helper/long_date.h"
#include "core/repositories/admin_copy_service.h"
#include "ui/print/copy_labels.h"
#include "ui/print/print_dialogs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// A status this program does not know falls out of the switch and is shown in the service's own
// words.
QString statusText(const Copy& copy)
{
    switch (copy.status) {
    case Copy::Status::Available:
        return QObject::tr("On the shelf");
    case Copy::Status::OnLoan:
        return QObject::tr("On loan");
    case Copy::Status::OnHoldShelf:
        return QObject::tr("Set aside for a hold");
    case Copy::Status::Lost:
        return QObject::tr("Lost");
    case Copy::Status::Repair:
        return QObject::tr("In repair");
    case Copy::Status::Unknown:
        break;
    }
    return copy.statusText;
}

// The object name is fixed and untranslated, so a button can be found by it whatever language its
// text is in.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    Theme::style::setRole(*b, Theme::style::Role::neutral);
    return b;
}

}  // namespace

CopiesPanel::CopiesPanel(ServiceSettings settings, QString bookSlug, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_slug(std::move(bookSlug))
{
    setObjectName(QStringLiteral("copiesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Theme::space::large, 0, 0);
    column->setSpacing(Theme::space::small);
    auto* heading = new QLabel(tr("Copies"), this);
    QFont font = heading->font();
    font.setPixelSize(Theme::font::heading);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);

    m_table = new QTableWidget(0, 5, this);
    Theme::style::setRole(*m_table, Theme::style::Role::dataTable);  // the lists' look
    m_table->setObjectName(QStringLiteral("copiesTable"));
    m_table->setAccessibleName(tr("Copies"));
    m_table->setHorizontalHeaderLabels({tr("Barcode"), tr("Status"), tr("Shelf"), tr("Who has it"), tr("Due")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because setStatus() and removeCopy() act on a single barcode.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumHeight(160);
    column->addWidget(m_table);

    auto* changes = new QHBoxLayout;
    m_lost = button(tr("Mark lost"), "copyLost", this);
    m_repair = button(tr("In repair"), "copyRepair", this);
    m_shelved = button(tr("Back on the shelf"), "copyAvailable", this);
    m_remove = button(tr("Remove"), "copyRemove", this);
    for (QPushButton* b : {m_lost, m_repair, m_shelved, m_remove})
        changes->addWidget(b);
    changes->addStretch(1);
    m_printLabels = button(tr("Print labels…"), "copyLabels", this);
    changes->addWidget(m_printLabels);
    column->addLayout(changes);

    auto* adding = new QHBoxLayout;
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("copyBarcode"));
    m_barcode->setPlaceholderText(tr("Barcode (blank: the library makes one)"));
    m_barcode->setAccessibleName(tr("New copy's barcode"));
    m_shelf = new QLineEdit(this);
    m_shelf->setObjectName(QStringLiteral("copyShelf"));
    m_shelf->setPlaceholderText(tr("Shelf"));
    m_shelf->setAccessibleName(tr("New copy's shelf"));
    m_add = button(tr("Add copy"), "copyAdd", this);
    adding->addWidget(m_barcode, 2);
    adding->addWidget(m_shelf, 1);
    adding->addWidget(m_add);
    column->addLayout(adding);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("copiesMessage"));
    m_message->setWordWrap(true);
    QPalette warning = m_message->palette();
    warning.setColor(QPalette::WindowText, Theme::color::of(Theme::color::danger));
    m_message->setPalette(warning);
    m_message->hide();
    column->addWidget(m_message);

    connect(m_add, &QPushButton::clicked, this, &CopiesPanel::addCopy);
    // A barcode scanned into the field ends with Enter: the copy is added.
    connect(m_barcode, &QLineEdit::returnPressed, this, &CopiesPanel::addCopy);
    connect(m_lost, &QPushButton::clicked, this, [this] { setStatus(Copy::Status::Lost); });
    connect(m_repair, &QPushButton::clicked, this, [this] { setStatus(Copy::Status::Repair); });
    connect(m_shelved, &QPushButton::clicked, this, [this] { setStatus(Copy::Status::Available); });
    connect(m_remove, &QPushButton::clicked, this, &CopiesPanel::removeCopy);
    connect(m_printLabels, &QPushButton::clicked, this,
        [this] { PrintDialogs::labels(window(), labelsOfCopies(m_copies)); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CopiesPanel::showSelection);
    // Nothing is selected yet, so this call disables the buttons until a list has arrived and a
    // row is chosen.
    showSelection();
    reload();
}

void CopiesPanel::changed()
{
    // Set before the reload so that the show() that follows announces the quantity. If that load
    // fails the flag stays set, and the next list to arrive announces it instead.
    m_announce = true;
    reload();
}

void CopiesPanel::reload()
{
    auto fetching = AdminCopyService(m_settings).fetch(m_slug, 1);
    m_load.run(
        this, std::move(fetching), [this](Pagination<Copy> page) { show(std::move(page.records)); },
        [this](const QString& message) { refuse(message); });
}

void CopiesPanel::show(std::vector<Copy> copies)
{
    // The barcode is copied before m_copies is replaced, since selected() returns a pointer into
    // that vector. It has to be read while the table's rows still match the old list.
    const QString keep = selected() ? selected()->barcode : QString();
    m_copies = std::move(copies);
    // Shrinking the table can change the selection and so call showSelection() in the middle of
    // this method, when m_copies is already the new list.
    m_table->setRowCount(int(m_copies.size()));
    for (int row = 0; row < int(m_copies.size()); ++row) {
        const Copy& copy = m_copies[std::size_t(row)];
        const QStringList cells{copy.barcode, statusText(copy), copy.shelf.value_or(QString()),
            copy.lend ? copy.lend->userName : QString(),
            copy.lend && copy.lend->dueDate ? longDate(*copy.lend->dueDate) : QString()};
        // The table owns its items: setItem() deletes the one it replaces, so repeated reloads do
        // not pile them up.
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        // Rows may have moved, so the selection follows the barcode and not the row number.
        if (copy.barcode == keep)
            m_table->selectRow(row);
    }
    // Called directly as well, because the same row can stay selected while its copy's status has
    // changed, and then no selection signal comes.
    showSelection();
    // The first list only shows what the form loaded; after a change of ours the form's
    // quantity must follow, or saving the form would undo the change.
    if (std::exchange(m_announce, false)) {
        // Lost copies do not count towards the quantity: five copies in the list with one lost
        // give 4. The flag is cleared before the signal goes out, so one change is announced once.
        const int notLost = int(std::count_if(
            m_copies.begin(), m_copies.end(), [](const Copy& c) { return c.status != Copy::Status::Lost; }));
        Q_EMIT quantityChanged(notLost);
    }
}

// The pointer leads into m_copies and holds only until the next show(); code that waits for an
// answer must copy what it needs first.
const Copy* CopiesPanel::selected() const
{
    const QList<QTableWidgetItem*> items = m_table->selectedItems();
    if (items.isEmpty())
        return nullptr;
    // A row number serves as an index because show() fills the table in the order of m_copies. The
    // range check covers the moments when the table and the vector differ in length.
    const int row = items.first()->row();
    return row >= 0 && row < int(m_copies.size()) ? &m_copies[std::size_t(row)] : nullptr;
}

void CopiesPanel::showSelection()
{
    // Only what the library would allow is offered; it still says no itself when the
    // copy went out meanwhile.
    const Copy* copy = selected();
    // A copy on loan or set aside for a hold allows none of the four changes. A lost one can go to
    // repair, back on the shelf or be removed, but not be marked lost again.
    const bool out = copy && (copy->status == Copy::Status::OnLoan || copy->status == Copy::Status::OnHoldShelf);
    m_lost->setEnabled(copy && !out && copy->status != Copy::Status::Lost);
    m_repair->setEnabled(copy && !out && copy->status != Copy::Status::Repair);
    m_shelved->setEnabled(copy && (copy->status == Copy::Status::Lost || copy->status == Copy::Status::Repair));
    m_remove->setEnabled(copy && !out);
    // Labels are printed for the list and not for the selected row, so this button depends on
    // m_copies alone.
    m_printLabels->setEnabled(!labelsOfCopies(m_copies).isEmpty());
}

void CopiesPanel::refuse(const QString& message)
{
    m_message->setText(message.isEmpty() ? tr("The library did not make the change.") : message);
    m_message->show();
}

void CopiesPanel::addCopy()
{
    // A field with only blanks counts as empty and is passed as nullopt, not as an empty text; for
    // the barcode this asks the library to make one.
    const QString barcode = m_barcode->text().trimmed();
    const QString shelf = m_shelf->text().trimmed();
    m_message->hide();
    auto adding = AdminCopyService(m_settings)
                      .add(m_slug, barcode.isEmpty() ? std::nullopt : std::optional(barcode),
                          shelf.isEmpty() ? std::nullopt : std::optional(shelf));
    m_changes.runEach(
        this, std::move(adding),
        [this](const Copy&) {
            // Only the barcode is cleared, so the next copy scanned goes to the same shelf. After
            // a refusal both texts stay and can be corrected.
            m_barcode->clear();
            changed();
        },
        [this](const QString& message) { refuse(message); });
}

void CopiesPanel::setStatus(Copy::Status status)
{
    const Copy* copy = selected();
    if (!copy)
        return;
    m_message->hide();
    // The barcode is used before any answer can arrive, and the handlers do not capture copy,
    // which the reload would leave dangling.
    auto changing = AdminCopyService(m_settings).update(copy->barcode, status, std::nullopt);
    m_changes.runEach(
        this, std::move(changing), [this](const Copy&) { changed(); },
        [this](const QString& message) { refuse(message); });
}

void CopiesPanel::removeCopy()
{
    const Copy* copy = selected();
    if (!copy)
        return;
    auto* dialog = new QuestionDialog(window(),
        {.title = tr("Are you sure?"),
            .description = tr("Do you want to remove the copy %1?").arg(copy->barcode),
            .confirm = true});
    // The dialog belongs to the window and not to the panel, so it would outlive a panel destroyed
    // while the question is open.
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    // The barcode is captured by value: a list that arrives while the question is open replaces
    // m_copies, and copy would then point at freed memory.
    connect(dialog, &QuestionDialog::accepted, this, [this, barcode = copy->barcode] {
        m_message->hide();
        auto removing = AdminCopyService(m_settings).remove(barcode);
        m_changes.runEach(
            this, std::move(removing), [this] { changed(); }, [this](const QString& message) { refuse(message); });
    });
    // open() returns without waiting for the answer, so the removal itself happens in the accepted
    // handler above.
    dialog->open();
}
