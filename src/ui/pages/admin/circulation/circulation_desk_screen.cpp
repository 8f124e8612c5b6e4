/*
 * Runs the desk where staff scan cards and books, with CirculationDesk holding the state and this
 * screen drawing it. Scans, undo and mode choices go to the desk, and its signals come back as
 * result lines, the mode, the number of scans waiting and the patron. The screen keeps returning
 * the keyboard to the scan field, except while a dialog or popup needs it. It also marks where
 * each patron's results begin in the desk's lines, so a receipt covers one patron's visit.
 */
#include "ui/pages/admin/circulation/circulation_desk_screen.h"

#include "cubit/circulation/circulation_desk.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/circulation/desk_line_list.h"
#include "ui/pages/admin/circulation/desk_line_text.h"
#include "ui/pages/admin/circulation/desk_sounds.h"
#include "ui/pages/admin/circulation/patron_panel.h"
#include "ui/pages/admin/circulation/patron_pick.h"
#include "ui/pages/admin/circulation/scan_field.h"
#include "ui/print/desk_receipt.h"
#include "ui/print/print_dialogs.h"
#include "ui/print/print_memory.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/message_box.h"
#include "ui/widgets/dialog/modal_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Below this width the patron sits above the session list instead of beside it.
constexpr int sideBySideWidth = 900;

// Starts at the widget itself and climbs through its parents, so a field deep inside an overlay
// counts as inside it. A null widget, when nothing has the focus, gives false.
bool insideDialog(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const ModalOverlay*>(w))
            return true;
    return false;
}

}  // namespace

CirculationDeskScreen::CirculationDeskScreen(const AppContext& context, QWidget* parent)
    : AdminInnerScreen(context, tr("Desk"), parent)
    , m_desk(new CirculationDesk(context.holders().settings(), this))
    , m_sounds(new DeskSounds(this))
{

    auto* modes = new QHBoxLayout;
    modes->setSpacing(Theme::space::small);
    // The buttons must be added in the order of DeskMode's values: showMode compares a button's
    // position in m_modeButtons with the mode as a number.
    addModeButton(modes, int(DeskMode::CheckOut), deskModeName(DeskMode::CheckOut), Qt::Key_F2);
    addModeButton(modes, int(DeskMode::CheckIn), deskModeName(DeskMode::CheckIn), Qt::Key_F3);
    addModeButton(modes, int(DeskMode::Renew), deskModeName(DeskMode::Renew), Qt::Key_F4);
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("deskMode"));
    QFont strong = m_modeLabel->font();
    strong.setWeight(QFont::DemiBold);
    m_modeLabel->setFont(strong);
    modes->addWidget(m_modeLabel);
    modes->addStretch(1);
    m_pendingLabel = new QLabel(this);
    m_pendingLabel->setObjectName(QStringLiteral("deskPending"));
    modes->addWidget(m_pendingLabel);
    m_nextPatron = new QPushButton(tr("Next patron"), this);
    m_nextPatron->setObjectName(QStringLiteral("deskNextPatron"));
    // Without a focus policy of its own, the button can be clicked while the keyboard stays in the
    // scan field. The other controls of this row do the same.
    m_nextPatron->setFocusPolicy(Qt::NoFocus);
    Theme::style::setRole(*m_nextPatron, Theme::style::Role::neutral);
    modes->addWidget(m_nextPatron);
    m_receipt = new QPushButton(tr("Receipt…"), this);
    m_receipt->setObjectName(QStringLiteral("deskReceipt"));
    m_receipt->setFocusPolicy(Qt::NoFocus);
    m_receipt->setToolTip(tr("Paper and printing of receipts; %1 prints this patron's receipt")
                              .arg(QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText)));
    Theme::style::setRole(*m_receipt, Theme::style::Role::neutral);
    modes->addWidget(m_receipt);
    m_soundsBox = new QCheckBox(tr("Sounds"), this);
    m_soundsBox->setObjectName(QStringLiteral("deskSounds"));
    m_soundsBox->setFocusPolicy(Qt::NoFocus);
    // Set before toggled is connected below, so showing the stored choice does not write it back.
    m_soundsBox->setChecked(m_sounds->isOn());
    modes->addWidget(m_soundsBox);

    m_field = new ScanField(this);
    m_field->setMinimumHeight(Theme::size::fieldBox);
    QFont big = m_field->font();
    big.setPixelSize(Theme::font::heading);
    m_field->setFont(big);

    // A check-in that readies a hold is the one result that asks staff to do something
    // else with the book, so it stays in sight until the next patron.
    m_holdBanner = new QLabel(this);
    m_holdBanner->setObjectName(QStringLiteral("deskHoldBanner"));
    m_holdBanner->setWordWrap(true);
    // Titles appear in this text, and plain text keeps any markup characters in them from being
    // read as formatting.
    m_holdBanner->setTextFormat(Qt::PlainText);
    Theme::style::setRole(*m_holdBanner, Theme::style::Role::attention);
    m_holdBanner->hide();

    m_patron = new PatronPanel(this);
    m_session = deskLineList(QStringLiteral("deskSessionList"), tr("Results of this visit, newest first"), this);

    m_panes = new QBoxLayout(QBoxLayout::LeftToRight);
    m_panes->setSpacing(Theme::space::large);
    // The stretch factors share the room at about 2 to 3 between the patron and the results.
    m_panes->addWidget(m_patron, 2);
    m_panes->addWidget(m_session, 3);

    body()->setSpacing(Theme::space::medium);
    body()->addLayout(modes);
    body()->addWidget(m_field);
    body()->addWidget(m_holdBanner);
    body()->addLayout(m_panes, 1);

    connect(m_field, &ScanField::scanned, m_desk, &CirculationDesk::scan);
    connect(m_field, &ScanField::undoRequested, m_desk, &CirculationDesk::undo);
    // The shortcut works while the focus is on this screen or a child of it, so the same keys keep
    // their own meaning elsewhere in the application.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, m_desk, &CirculationDesk::undo);
    connect(m_nextPatron, &QPushButton::clicked, this, [this] {
        m_desk->clearPatron();
        m_holdBanner->hide();
        takeKeyboardBack();
    });
    auto* printKey = new QShortcut(QKeySequence::Print, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, &CirculationDeskScreen::printReceipt);
    // The button opens the receipt dialog with its settings, whereas the print key goes through
    // printReceipt and prints without asking.
    connect(m_receipt, &QPushButton::clicked, this, [this] { PrintDialogs::receipt(window(), batchReceipt()); });
    connect(m_soundsBox, &QCheckBox::toggled, this, [this](bool on) {
        m_sounds->setOn(on);
        takeKeyboardBack();
    });
    connect(m_desk, &CirculationDesk::lineAdded, this, &CirculationDeskScreen::showLine);
    connect(m_desk, &CirculationDesk::modeChanged, this, &CirculationDeskScreen::showMode);
    connect(m_desk, &CirculationDesk::pendingChanged, this, &CirculationDeskScreen::showPending);
    connect(m_desk, &CirculationDesk::patronChanged, this, &CirculationDeskScreen::showPatron);
    connect(m_desk, &CirculationDesk::patronChoiceNeeded, this,
        [this](const std::vector<User>& candidates, const QString& typed) {
            // The choice may arrive after this screen and its desk are gone. The QPointer is null
            // by then, and the choice is ignored.
            pickPatron(window(), candidates, typed, [desk = QPointer(m_desk)](std::optional<User> chosen) {
                if (desk)
                    desk->choosePatron(std::move(chosen));
            });
        });
    // Whatever took the keyboard inside this screen (a click on a list, a button), or
    // left it nowhere (a message closed, a dialog gone), the next scan lands in the field.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == m_field)
            return;
        // The move waits for the event loop, so the focus is not changed again in the middle of a
        // focus change. takeKeyboardBack then looks afresh at where the focus is. Widgets outside
        // this screen keep it.
        if (!now || (isAncestorOf(now) && !insideDialog(now)))
            QTimer::singleShot(0, this, &CirculationDeskScreen::takeKeyboardBack);
    });

    // The signals report later changes only, so the starting state is drawn here. This has to
    // follow the creation of the widgets that these calls fill.
    showMode();
    showPending(0);
    showPatron();
    placePanes();
}

// The watch must end before the members go: destroying the child widgets can move the focus, and
// the handler would then run on a half-destroyed screen.
CirculationDeskScreen::~CirculationDeskScreen()
{
    disconnect(m_focusWatch);
}

QPushButton* CirculationDeskScreen::addModeButton(
    QBoxLayout* row, int mode, const QString& text, const QKeySequence& key)
{
    auto* button = new QPushButton(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)), this);
    button->setObjectName(QStringLiteral("deskMode%1").arg(mode));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    Theme::style::setRole(*button, Theme::style::Role::neutral);
    row->addWidget(button);
    m_modeButtons.append(button);
    // The button and its key share this one action, so both leave the same mode, look and focus
    // behind.
    auto choose = [this, mode] {
        m_desk->setMode(DeskMode(mode));
        showMode();  // also when the mode was already chosen: the button stays pressed
        takeKeyboardBack();
    };
    connect(button, &QPushButton::clicked, this, choose);
    auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, choose);
    return button;
}

// Any text left in the field is selected, so the next scan or typing replaces it.
bool CirculationDeskScreen::focusSearch()
{
    takeKeyboardBack();
    m_field->selectAll();
    return true;
}

// Tells the caller whether there is a patron whose data can be refreshed.
bool CirculationDeskScreen::reload()
{
    m_desk->refreshPatron();
    return m_desk->patron().has_value();
}

// Adds one result to the list and gives it a look and a sound. A ready hold comes before success
// or failure in both: its colours are set last and replace the red of a refusal, and its sound is
// tested first.
void CirculationDeskScreen::showLine(const DeskLine& line)
{
    auto* item = new QListWidgetItem(deskLineText(line));
    const bool holdReady = line.readyHold && line.readyHold->isReady();
    if (!line.succeeded())
        item->setForeground(Theme::color::of(Theme::color::danger));
    if (holdReady) {
        item->setBackground(Theme::color::of(Theme::color::attention));
        item->setForeground(Theme::color::of(Theme::color::attentionText));
        QFont strong = item->font();
        strong.setWeight(QFont::DemiBold);
        item->setFont(strong);
        // A line without a title is named by its code, so the banner always says which book to set
        // aside.
        m_holdBanner->setText(holdReadyText(*line.readyHold, line.title.isEmpty() ? line.code : line.title));
        m_holdBanner->setAccessibleName(m_holdBanner->text());
        m_holdBanner->show();
    }
    // Inserted at the top, as the list shows the newest result first.
    m_session->insertItem(0, item);
    m_session->scrollToTop();
    if (holdReady)
        m_sounds->playHoldReady();
    else if (line.succeeded())
        m_sounds->playResult();
    else
        m_sounds->playRefusal();
    takeKeyboardBack();
}

// Redraws all the mode buttons from the desk's mode. A click toggles a checkable button by itself,
// so pressing the current mode would leave it unpressed without this.
void CirculationDeskScreen::showMode()
{
    const int current = int(m_desk->mode());
    for (int i = 0; i < m_modeButtons.size(); ++i) {
        QPushButton* button = m_modeButtons[i];
        button->setChecked(i == current);
        // The chosen mode is the filled button; the look follows the role, so it is polished again.
        Theme::style::setRole(*button, i == current ? Theme::style::Role::primaryCompact : Theme::style::Role::neutral);
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    m_modeLabel->setText(tr("Mode: %1").arg(deskModeName(m_desk->mode())));
    m_modeLabel->setAccessibleName(m_modeLabel->text());
}

// One scan is being worked on and the rest wait: 3 pending shows "2 scans waiting", 1 shows just
// "Working…", and 0 clears the text.
void CirculationDeskScreen::showPending(int pending)
{
    m_pendingLabel->setText(pending > 1 ? tr("Working… %1 scans waiting").arg(pending - 1)
            : pending == 1              ? tr("Working…")
                                        : QString());
}

// Takes the lines added since the batch began from the front of the desk's list, which relies on
// the newest standing first. With 8 lines and a start of 5, the first 3 are used. The min keeps
// the unsigned subtraction from wrapping when the list is shorter than the start; the batch is
// then empty.
Receipt CirculationDeskScreen::batchReceipt() const
{
    const std::vector<DeskLine>& lines = m_desk->lines();
    const std::size_t batch = lines.size() - std::min(m_batchStart, lines.size());
    return receiptOfBatch(
        {lines.begin(), lines.begin() + std::ptrdiff_t(batch)}, m_batchName, m_batchCard, QDate::currentDate());
}

// A receipt without lines is never printed; a message explains why instead.
void CirculationDeskScreen::printReceipt()
{
    const Receipt receipt = batchReceipt();
    if (!m_batchPatron || receipt.lines.isEmpty()) {
        showMessageBox(window(), QMessageBox::Information, tr("Receipt"),
            m_batchPatron ? tr("Nothing was checked out or in for this patron yet.")
                          : tr("No patron is at the desk: scan a card first."));
        return;
    }
    PrintDialogs::printReceiptNow(window(), receipt);
}

// Starts a new batch when the patron at the desk changes. The old batch is printed first, if that
// is switched on and it has lines, because batchReceipt reads the name, card and start that are
// replaced below. A refresh of the same patron returns early, so their receipt goes on growing.
void CirculationDeskScreen::followBatch()
{
    const auto& now = m_desk->patron();
    const std::optional<int> id = now ? now->patron.id : std::nullopt;
    if (now.has_value() == m_batchPatron.has_value() && id == m_batchPatron.value_or(std::nullopt))
        return;  // the same patron, whose lends changed
    if (m_batchPatron && PrintMemory::receiptAfterEveryPatron()) {
        const Receipt receipt = batchReceipt();
        if (!receipt.lines.isEmpty())
            PrintDialogs::printReceiptNow(window(), receipt);
    }
    m_batchPatron = now ? std::optional(id) : std::nullopt;
    m_batchName = now ? now->patron.name.value_or(QString()) : QString();
    m_batchCard = now ? now->patron.card.value_or(QString()) : QString();
    // The new batch begins after the lines already there: with 5 lines now, the next result is the
    // first on the new receipt.
    m_batchStart = m_desk->lines().size();
}

void CirculationDeskScreen::showPatron()
{
    followBatch();
    m_patron->show(m_desk->patron(), m_desk->borrowBlock());
    m_nextPatron->setEnabled(m_desk->patron().has_value());
    takeKeyboardBack();
}

// Does nothing while the screen is hidden, so it cannot pull the keyboard from another page. An
// open dialog or popup keeps the keyboard too; once it closes, the focus watch calls this again.
void CirculationDeskScreen::takeKeyboardBack()
{
    if (!isVisible() || m_field->hasFocus())
        return;
    if (insideDialog(QApplication::focusWidget()) || QApplication::activePopupWidget())
        return;
    m_field->setFocus(Qt::OtherFocusReason);
}

// The focus is taken once the event loop runs again, when showing the screen has been dealt with.
void CirculationDeskScreen::showEvent(QShowEvent* event)
{
    AdminInnerScreen::showEvent(event);
    QTimer::singleShot(0, this, &CirculationDeskScreen::takeKeyboardBack);
}

void CirculationDeskScreen::resizeEvent(QResizeEvent* event)
{
    AdminInnerScreen::resizeEvent(event);
    placePanes();
}

// At 900 pixels the panes stand side by side; at 899 they are stacked. The banner is restyled only
// when it crosses that width, not on each resize: "compact" must be the opposite of sideBySide, so
// equal values mean it is out of date. A property not yet set reads as false, which suits a wide
// desk. Polishing again makes the style take notice of the changed property.
void CirculationDeskScreen::placePanes()
{
    const bool sideBySide = width() >= sideBySideWidth;
    m_panes->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Where the panes are stacked the room is short: the banner keeps its colour at body size.
    if (m_holdBanner->property("compact").toBool() == sideBySide) {
        m_holdBanner->setProperty("compact", !sideBySide);
        m_holdBanner->style()->unpolish(m_holdBanner);
        m_holdBanner->style()->polish(m_holdBanner);
    }
    // A narrow desk keeps its row for the modes; Ctrl+P prints the receipt there all the same.
    m_receipt->setVisible(width() >= sideBySideWidth);
}
