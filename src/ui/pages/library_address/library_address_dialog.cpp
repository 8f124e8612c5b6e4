/*
 * Lets the user edit the service address and an optional CA file, and keeps them only after the
 * address has answered as a library. Both buttons lead to check: it reads the fields through
 * candidate, awaits m_checker and shows the outcome, and for "Save" goes on to save. Any edit
 * raises m_generation, which makes the answer of a running check stale. save closes the dialog by
 * clicking OK a second time with m_saving set, then reports a changed address to m_use.
 */
#include "ui/pages/library_address/library_address_dialog.h"
#include "ui/theme/theme.h"

#include "core/form/form_control.h"
#include "core/form/form_group.h"
#include "core/service/library_address.h"
#include "ui/widgets/custom_field/custom_text_field.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString addressName = QStringLiteral("address");
const QString caFileName = QStringLiteral("ca_file");
}  // namespace

// The lambda is not a coroutine itself: it moves the settings on and returns the task of
// checkLibraryAddress, so nothing of the lambda has to outlive the call.
LibraryAddressDialog::Checker LibraryAddressDialog::defaultChecker()
{
    return [](ServiceSettings settings) { return checkLibraryAddress(std::move(settings)); };
}

LibraryAddressDialog::LibraryAddressDialog(QWidget* window, Current current, Use use, Checker checker)
    : QuestionDialog(window,
        {.width = 560,
            .title = tr("Library address"),
            .description = tr("Where this desk finds your library's service."),
            .okText = tr("Save"),
            .acceptIf =
                [this] {
                    // OK is pressed twice for one save. The first press starts check(true) and
                    // keeps the dialog open; save then sets m_saving and clicks again, and that
                    // press is let through. The lambda captures this while the base class is still
                    // being built, so it must not be called before the constructor is done.
                    if (m_saving)
                        return true;
                    check(true);
                    return false;
                }})
    , m_current(std::move(current))
    , m_use(std::move(use))
    , m_checker(std::move(checker))
{
    setObjectName(QStringLiteral("libraryAddressDialog"));
    m_form = new FormGroup(
        {{addressName, new FormControl(addressName, {})}, {caFileName, new FormControl(caFileName, {})}}, {}, this);
    auto* addressField = new CustomTextField(*m_form, {.label = tr("Address"), .controlName = addressName}, panel());
    auto* caFileField
        = new CustomTextField(*m_form, {.label = tr("CA file (optional)"), .controlName = caFileName}, panel());
    m_address = addressField->lineEdit();
    m_caFile = caFileField->lineEdit();
    // The current values are filled in before valueChanged is connected below, so filling them in
    // does not count as an edit.
    m_form->control(addressName)->setValue(m_current.address.toString());
    m_form->control(caFileName)->setValue(m_current.caFile);
    m_address->setPlaceholderText(QStringLiteral("https://library.example.org/api/"));
    m_caFile->setPlaceholderText(tr("The system's authorities only"));
    body()->addWidget(addressField);

    auto* caRow = new QHBoxLayout;
    caRow->addWidget(caFileField, 1);
    auto* choose = new QPushButton(tr("Choose…"), panel());
    choose->setObjectName(QStringLiteral("chooseCaFile"));
    Theme::style::setRole(*choose, Theme::style::Role::neutral);
    choose->setToolTip(tr("A PEM file with the authority your library signs its certificate with"));
    connect(choose, &QPushButton::clicked, this, &LibraryAddressDialog::chooseCaFile);
    caRow->addWidget(choose, 0, Qt::AlignBottom);
    body()->addLayout(caRow);

    auto* checkRow = new QHBoxLayout;
    m_check = new QPushButton(tr("Check"), panel());
    m_check->setObjectName(QStringLiteral("checkAddress"));
    Theme::style::setRole(*m_check, Theme::style::Role::primaryCompact);
    connect(m_check, &QPushButton::clicked, this, [this] { check(false); });
    checkRow->addWidget(m_check, 0, Qt::AlignTop);
    m_outcome = new QLabel(panel());
    m_outcome->setObjectName(QStringLiteral("addressOutcome"));
    m_outcome->setTextFormat(Qt::PlainText);  // addresses and Qt's texts are shown as written
    m_outcome->setWordWrap(true);
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkRow->addWidget(m_outcome, 1);
    body()->addLayout(checkRow);

    // What was said of the address no longer holds once it is edited.
    connect(m_form, &FormGroup::valueChanged, this, [this] {
        // An edit also ends the wait: the buttons come back at once and a new check may start
        // while the old request is still running. If that request took generation 1, the edit
        // makes it 2 and its answer is dropped.
        ++m_generation;
        m_checking = false;
        m_check->setEnabled(true);
        okButton()->setEnabled(true);
        m_outcome->clear();
    });
}

// Reads the address first and the CA file second, and stops at the first problem. An empty CA
// field is valid and leaves the list of authorities empty.
std::optional<LibraryAddressDialog::Candidate> LibraryAddressDialog::candidate()
{
    const AddressReading reading = readApiRoot(m_address->text());
    if (!reading.root) {
        showOutcome(reading.problem, false);
        return std::nullopt;
    }
    Candidate found{*reading.root, m_caFile->text().trimmed(), {}};
    if (!found.caFile.isEmpty()) {
        auto authorities = readAuthorities(found.caFile);
        if (const auto* problem = std::get_if<QString>(&authorities)) {
            showOutcome(*problem, false);
            return std::nullopt;
        }
        found.authorities = std::get<QList<QSslCertificate>>(authorities);
    }
    // The completed form of the address is the one that will be kept.
    if (m_address->text() != found.address.toString())
        m_form->control(addressName)->setValue(found.address.toString());
    return found;
}

// Runs at once up to the co_await and finishes later from the event loop. The buttons are disabled
// meanwhile, and m_checking turns away a second call.
QCoro::Task<void> LibraryAddressDialog::check(bool thenSave)
{
    if (m_checking)
        co_return;
    // This must come before the generation is taken: candidate may write the completed address
    // back into the field, which counts as an edit and would make this very check stale.
    const std::optional<Candidate> found = candidate();
    if (!found)
        co_return;
    // Saving unchanged values asks nothing of the network. Pressing "Check" on them still does.
    if (thenSave && found->address == m_current.address && found->caFile == m_current.caFile) {
        save(*found);  // nothing changes
        co_return;
    }
    m_checking = true;
    m_check->setEnabled(false);
    okButton()->setEnabled(false);
    showOutcome(tr("Checking %1…").arg(found->address.toString()), true);
    const quint64 generation = ++m_generation;
    QPointer<LibraryAddressDialog> self(this);
    ServiceSettings settings = ServiceSettings::defaults();
    settings.baseUrl = found->address;
    settings.authorities = found->authorities;
    auto asking = m_checker(std::move(settings));
    const AddressCheck outcome = co_await std::move(asking);
    // The dialog may have been destroyed during the wait, so self is tested before any member is
    // touched. A stale answer leaves the buttons alone, because the edit has already enabled them.
    if (!self || generation != m_generation)
        co_return;
    m_checking = false;
    m_check->setEnabled(true);
    // OK has to be enabled again before save, since click() does nothing on a disabled button.
    okButton()->setEnabled(true);
    // A directly connected slot runs here while the label still says "Checking…"; the outcome is
    // written afterwards.
    Q_EMIT checkFinished(outcome.isLibrary());
    if (!outcome.isLibrary()) {
        showOutcome(outcome.message, false);
        co_return;
    }
    const bool inClear = found->address.scheme() == QLatin1String("http") && !isLoopback(found->address);
    if (inClear && m_warnedInClear != found->address) {
        m_warnedInClear = found->address;
        showOutcome(outcome.message + QLatin1Char(' ')
                + tr("This address is not encrypted: passwords will travel in the clear. Press Save again to keep it "
                     "anyway."),
            false);
        co_return;
    }
    showOutcome(outcome.message, true);
    if (thenSave)
        save(*found);
}

void LibraryAddressDialog::save(const Candidate& candidate)
{
    // Compared before the click, and m_use is called after it, so the receiver runs when the
    // dialog has already been told to close.
    const bool changed = candidate.address != m_current.address || candidate.caFile != m_current.caFile;
    m_saving = true;
    okButton()->click();  // closes the dialog
    if (changed && m_use)
        m_use(candidate.address, candidate.caFile, candidate.authorities);
}

void LibraryAddressDialog::showOutcome(const QString& text, bool good)
{
    m_outcome->setText(text);
    // What is wrong is said in the field-message colour (a rule of the theme).
    m_outcome->setProperty("problem", !good);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; unpolish and polish force that.
    m_outcome->style()->unpolish(m_outcome);
    m_outcome->style()->polish(m_outcome);
    m_outcome->setAccessibleName(text);
    // On a low window the dialog scrolls: what was said of the address is what to see.
    keepInView(m_outcome);
}

void LibraryAddressDialog::chooseCaFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("CA file"), m_caFile->text(), tr("Certificates (*.pem *.crt *.cer);;All files (*)"));
    // Cancelling gives an empty path, and the field keeps what it had.
    if (path.isEmpty())
        return;
    m_form->control(caFileName)->setValue(path);
}
