/*
 * Carries an administration form through loading, editing, saving and leaving, around the fields a
 * particular screen adds. The phase decides whether the fields can be used, are disabled or give
 * way to the load failure with its retry button. Once the form is ready, settle() records its
 * values as the baseline, and hasUnsavedChanges() compares the current values with it. Save runs
 * through store() to submit(), whose outcome is reported back through finishSaved(), showFailure()
 * or abandonRequest(). The busy cover is shared with the window, so m_busyRaised records whether
 * this screen has raised it.
 */
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/context/desk_screen.h"

#include "core/form/form_group.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/responsive_grid_row.h"
#include "ui/widgets/support/tab_order.h"

#include <QApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QPushButton* formButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setFixedHeight(Theme::adminForm::buttonHeight);
    button->setCursor(Qt::PointingHandCursor);
    Theme::style::setRole(*button, Theme::style::Role::primary);
    return button;
}

}  // namespace

// The base class is initialised first, so it reads options.title before m_options takes the
// options by move.
AdminFormScreen::AdminFormScreen(const AppContext& context, Options options, QWidget* parent)
    : AdminInnerScreen(context, options.title, parent)
    , m_options(std::move(options))
    , m_overlay(&context.busyOverlay())
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    // Only a frame around the fields: Tab goes to them (the area scrolls to the one
    // focused), not to the area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Theme::space::small, 0, Theme::space::large);
    column->setSpacing(Theme::space::large);

    m_back = formButton(QStringLiteral("Back"), content);
    // Replaces the object name formButton() took from the text with the one DeskScreen gives for
    // back controls.
    m_back->setObjectName(QString::fromLatin1(DeskScreen::backControlName));
    m_back->setToolTip(DeskKeys::tip(QStringLiteral("Back"), DeskKeys::back()));
    m_back->setFixedWidth(Theme::adminForm::backButtonWidth);
    column->addWidget(m_back, 0, Qt::AlignLeft);

    m_loadFailure = new QWidget(content);
    m_loadFailure->setObjectName(QStringLiteral("loadFailure"));
    auto* failureColumn = new QVBoxLayout(m_loadFailure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(Theme::space::medium);
    m_loadFailureText = new QLabel(m_loadFailure);
    m_loadFailureText->setTextFormat(Qt::PlainText);
    m_loadFailureText->setWordWrap(true);
    failureColumn->addWidget(m_loadFailureText);
    m_retry = formButton(QStringLiteral("Try again"), m_loadFailure);
    failureColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    m_loadFailure->hide();
    column->addWidget(m_loadFailure);

    m_fields = new QWidget(content);
    m_grid = new ResponsiveGridRow(m_fields);
    m_grid->setCellAlignment(Qt::AlignTop);
    column->addWidget(m_fields);
    column->addStretch(1);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);

    // A child of m_fields, so setPhase() disables and hides it together with the fields.
    m_save = formButton(QStringLiteral("Save"), m_fields);
    m_save->hide();  // until the screen places it
    connect(m_back, &QPushButton::clicked, this, [this] { this->context().router().navigateTo(m_options.listPath); });
    connect(m_save, &QPushButton::clicked, this, &AdminFormScreen::store);
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
}

AdminFormScreen::~AdminFormScreen()
{
    // A screen that goes while its request runs must not leave the window blocked.
    if (m_busyRaised && m_overlay)
        m_overlay->hide();
}

void AdminFormScreen::addCell(QWidget* cell, GridSpan span, QWidget* before)
{
    // Each cell keeps a gap at its right and below, so neighbours do not touch.
    cell->setContentsMargins(0, 0, Theme::adminForm::fieldGap, Theme::adminForm::fieldGap);
    // A field keeps the line for its message, so nothing below moves when one appears.
    if (auto* field = qobject_cast<FieldShell*>(cell))
        field->reserveMessageLine();
    // Without `before` the cell goes to the end of the grid.
    if (before)
        m_grid->insertWidget(before, cell, span);
    else
        m_grid->addWidget(cell, span);
}

void AdminFormScreen::focusFirstField()
{
    const QList<FieldShell*> fields = m_fields->findChildren<FieldShell*>();  // in form order
    // Does nothing while the fields are disabled for loading, which disables the first one too,
    // and leaves the focus alone if it is already somewhere in the form.
    if (!fields.isEmpty() && fields.first()->isEnabled() && !m_fields->isAncestorOf(QApplication::focusWidget()))
        fields.first()->setFocus(Qt::OtherFocusReason);
}

void AdminFormScreen::addSaveButton(GridSpan span)
{
    m_save->show();
    auto* cell = new QWidget(m_fields);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_save);
    addCell(cell, span);
    // Made before the fields, seen after them.
    placeAfterInTabOrder(m_save, m_fields);
}

void AdminFormScreen::addSpacer(GridSpan span)
{
    auto* spacer = new QWidget(m_fields);
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setFixedHeight(Theme::adminForm::spacerHeight);
    // Goes into the grid directly, without the gaps addCell() would put at its right and below.
    // The span is kept beside it because showSpacers() needs it again at each resize.
    m_grid->addWidget(spacer, span);
    m_spacers.append({spacer, span});
    showSpacers();
}

void AdminFormScreen::showSpacers()
{
    // A spacer whose span is 0 in the window's size class is left out.
    const SizeClass sizeClass = sizeClassForWidth(Responsive(this).width());
    for (const auto& [spacer, span] : m_spacers)
        spacer->setVisible(span.at(sizeClass) > 0);
}

void AdminFormScreen::resizeEvent(QResizeEvent* event)
{
    AdminInnerScreen::resizeEvent(event);
    showSpacers();
}

// The cover belongs to the screen on show: a screen that is left while its request runs takes it
// down at once (its deletion comes later) and raises it again if it comes back still waiting.
void AdminFormScreen::showEvent(QShowEvent* event)
{
    AdminInnerScreen::showEvent(event);
    // A form that is already Ready when shown takes its baseline here; one that waits for its
    // record takes it in finishLoading(). m_settled keeps this to one time, so coming back to the
    // screen does not turn typed changes into the baseline.
    if (!m_settled && m_phase == Phase::Ready && m_form)
        settle();
    // Spontaneous events come from the window system, as when the window is minimised or restored.
    // The screen has not been left then, so the cover stays as it is.
    if (!event->spontaneous() && m_busyRaised && m_overlay)
        m_overlay->show();
    // The keyboard starts in the first field (an edit form's, once its record is in).
    if (!event->spontaneous())
        focusFirstField();
}

void AdminFormScreen::hideEvent(QHideEvent* event)
{
    AdminInnerScreen::hideEvent(event);
    // m_busyRaised stays true here, unlike in hideBusy(): it is how showEvent() knows to raise the
    // cover again.
    if (!event->spontaneous() && m_busyRaised && m_overlay)
        m_overlay->hide();
}

QLabel* AdminFormScreen::addNote(const QString& text, GridSpan span)
{
    auto* note = new QLabel(text, m_fields);
    note->setObjectName(QStringLiteral("leaveBlankNote"));
    note->setWordWrap(true);
    addCell(note, span);
    return note;
}

void AdminFormScreen::showBusy()
{
    m_busyRaised = true;
    if (m_overlay)
        m_overlay->show();
}

void AdminFormScreen::hideBusy()
{
    m_busyRaised = false;
    if (m_overlay)
        m_overlay->hide();
}

void AdminFormScreen::store()
{
    // Nothing to save over until the record this screen edits is here.
    if (m_phase != Phase::Ready)
        return;
    showBusy();
    // Runs before valid() is read, so that what it changes in the form counts for this attempt.
    checkBeforeSubmit();
    m_form->markAllAsTouched();
    if (!m_form->valid()) {
        hideBusy();
        return;
    }
    // The cover stays up from here. Each way a request can end has to reach finishSaved(),
    // showFailure() or abandonRequest(), which take it down.
    submit();
}

void AdminFormScreen::showFailure(const QString& message)
{
    // The phase and the typed values are left alone, so Save can be pressed again and the changes
    // still count as unsaved.
    hideBusy();
    CustomSnackbar(&context().messages(), MessageSubject::record(m_options.listPath))
        .showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
}

void AdminFormScreen::finishSaved()
{
    // Set before the move: the saved values still differ from the baseline, so hasUnsavedChanges()
    // would otherwise report them as unsaved.
    m_mayLeave = true;
    hideBusy();
    context().router().navigateTo(m_options.listPath);
    CustomSnackbar(&context().messages(), MessageSubject::record(m_options.listPath))
        .showSnackbar(QStringLiteral("Hooray!"), m_options.successText);
}

void AdminFormScreen::setPhase(Phase phase)
{
    m_phase = phase;
    // While loading, the fields stay visible but disabled; after a failed load they are hidden and
    // the message takes their place.
    m_fields->setEnabled(phase == Phase::Ready);
    m_fields->setVisible(phase != Phase::LoadFailed);
    m_loadFailure->setVisible(phase == Phase::LoadFailed);
}

void AdminFormScreen::startLoading(bool withOverlay)
{
    setPhase(Phase::Loading);
    if (withOverlay)
        showBusy();
}

void AdminFormScreen::finishLoading()
{
    hideBusy();
    // The fields must be enabled before the focus can go to one of them.
    setPhase(Phase::Ready);
    if (isVisible())
        focusFirstField();
    // The record's values must be in the form by now, since settle() takes what it finds there as
    // the baseline. A later load leaves that baseline as it is.
    if (!m_settled)
        settle();
}

FormDrafts::Values AdminFormScreen::values() const
{
    // Kept in the order of the form's entries, which sameValues() relies on; without a form the
    // list is empty.
    FormDrafts::Values all;
    if (m_form)
        for (const auto& [name, control] : m_form->entries())
            all.emplace_back(name, control->value());
    return all;
}

void AdminFormScreen::settle()
{
    m_settled = true;
    // Taken before a draft is put back, so that restored text counts as unsaved. With a record
    // titled "Emma" and a draft saying "Emma 2", the baseline holds "Emma" and the form reports a
    // change.
    m_baseline = values();
    if (const std::optional<FormDrafts::Values> draft = context().drafts().take(context().router().currentPath()))
        for (const auto& [name, value] : *draft)
            if (FormControl* control = m_form->control(name))
                control->setValue(value);
}

namespace {

// Emptied is as good as never filled: a text typed and erased again is no change.
FormValue meaning(const FormValue& value)
{
    // get_if gives null unless the value holds that type, so at most one of the three is set and a
    // value of another type passes unchanged.
    const auto* text = std::get_if<QString>(&value);
    const auto* texts = std::get_if<QStringList>(&value);
    const auto* files = std::get_if<PickedFiles>(&value);
    const bool empty = (text && text->isEmpty()) || (texts && texts->isEmpty()) || (files && files->empty());
    return empty ? FormValue() : value;
}

bool sameValues(const FormDrafts::Values& a, const FormDrafts::Values& b)
{
    // Compares position by position: lists of different length, or with the same names in another
    // order, are not equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x.first == y.first && meaning(x.second) == meaning(y.second); });
}

}  // namespace

void AdminFormScreen::showServiceValue(const QString& controlName, const FormValue& value)
{
    // Written to the control and the baseline alike, so a value that came from the service does
    // not count as the user's change. It replaces what was typed in that control. Before settle()
    // the baseline is empty and the loop finds nothing; settle() then picks the value up from the
    // control.
    if (FormControl* control = m_form ? m_form->control(controlName) : nullptr)
        control->setValue(value);
    for (auto& [name, shown] : m_baseline)
        if (name == controlName)
            shown = value;
}

bool AdminFormScreen::hasUnsavedChanges() const
{
    // False until the form has settled, because there is no baseline to compare with before that.
    return m_settled && !m_mayLeave && !sameValues(values(), m_baseline);
}

void AdminFormScreen::askToLeave(std::function<void()> leave)
{
    auto* dialog = new QuestionDialog(window(),
        {.width = qRound(Responsive(window()).scale(Theme::adminShell::dialogWidth)),
            .title = QStringLiteral("Leave this form?"),
            .description = QStringLiteral("The changes you typed have not been saved and will be lost."),
            .confirm = true});
    // The dialog is made for the window, not for this screen, so it is removed explicitly if the
    // screen goes first; its question would have nothing left to act on.
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    // `leave` runs on acceptance alone; a refusal leaves the form and m_mayLeave unchanged.
    connect(dialog, &QuestionDialog::accepted, this, [this, leave = std::move(leave)] {
        m_mayLeave = true;  // asked once: the move may be spaced, and must not ask again
        leave();
    });
    dialog->open();
}

void AdminFormScreen::keepUntilSignedIn()
{
    // Filed under the current path, the key settle() looks for, so this has to run while the
    // router is still at this form. All values are kept, not just the changed ones.
    context().drafts().keep(context().router().currentPath(), values());
}

void AdminFormScreen::failLoading(const QString& message)
{
    hideBusy();
    m_loadFailureText->setText(message);
    // With the phase no longer Ready, store() refuses to save. The message stays on the page
    // beside the retry button as well as going to the snackbar.
    setPhase(Phase::LoadFailed);
    CustomSnackbar(&context().messages(), MessageSubject::record(m_options.listPath))
        .showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
}

void AdminFormScreen::abandonRequest()
{
    // Ends the wait without a message or a move; the form keeps its phase and its values.
    hideBusy();
}
