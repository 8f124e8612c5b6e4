#pragma once

#include "core/helper/call_guard.h"
#include "routes/leave_guard.h"
#include "ui/context/form_drafts.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/form/form_mode.h"
#include "ui/widgets/support/responsive.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FormGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ResponsiveGridRow;

// What every administration create and edit form shares: the inner-screen frame
// (title bar, and the sidebar drawer on narrow windows), a "Back"
// button to the kind's list above a responsive grid of fields, the "Save" button,
// the busy overlay around each request and the reactions to the outcome of its own
// requests (a failure card, or the list with a success snackbar). A screen builds
// its form and fields, then sends in submit().
//
// An edit screen shows only the record it was opened for: until that record has
// loaded its fields are empty and disabled and "Save" sends nothing, and a load that
// failed shows its message with "Try again" in place of the fields.
//
// A form whose values differ from what it showed when ready (empty, or the loaded
// record) asks before it is left by a navigation (Back, Alt+Left, the sidebar, a title
// bar link), and keeps its values when an ended session forces the sign-in screen:
// shown again at the same path after signing in, it takes them back.
class AdminFormScreen : public AdminInnerScreen, public LeaveGuard {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString listPath;  // where "Back" and a successful save lead
        QString successText;
    };

    AdminFormScreen(const AppContext& context, Options options, QWidget* parent = nullptr);
    ~AdminFormScreen() override;

    FormGroup* form() const { return m_form; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* saveButton() const { return m_save; }
    const QString& title() const { return m_options.title; }

    // The "Save" button: busy, every field touched, and an invalid form sends nothing.
    void store();

    // Reactions to the outcome of the screen's own requests (see holder_link.h).
    void showFailure(const QString& message);
    void finishSaved();
    void startLoading(bool withOverlay);
    void finishLoading();
    void failLoading(const QString& message);
    // The session ended during a request: the sign-in screen takes over.
    void abandonRequest();

    bool isLoaded() const { return m_phase == Phase::Ready; }
    QWidget* loadFailurePanel() const { return m_loadFailure; }
    QPushButton* retryButton() const { return m_retry; }
    CallGuard& calls() { return m_calls; }

    bool hasUnsavedChanges() const override;
    void askToLeave(std::function<void()> leave) override;
    void keepUntilSignedIn() override;

protected:
    void setForm(FormGroup* form) { m_form = form; }
    QWidget* fieldArea() const { return m_fields; }
    // `before`: a cell already placed that this one goes in front of (a field shown late).
    void addCell(QWidget* cell, GridSpan span, QWidget* before = nullptr);
    // Places "Save" as the next cell of the grid.
    void addSaveButton(GridSpan span);
    // An empty cell of the spacer's height; span 0 leaves it out on small windows.
    void addSpacer(GridSpan span);
    // A grey note such as "* Leave it blank ...".
    QLabel* addNote(const QString& text, GridSpan span);

    // A value the service now holds (not typed here): shown, and no change to ask about.
    void showServiceValue(const QString& controlName, const FormValue& value);
    void showBusy();
    void hideBusy();

    // Checks of the form's own beyond the catalogue's rules, run before validity is
    // judged (they may set errors on controls).
    virtual void checkBeforeSubmit() { }
    // The form is valid and the overlay is up: send, or hide the overlay.
    virtual void submit() = 0;
    // Edit screens: ask for the record (again, after "Try again").
    virtual void load() { }

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusFirstField();
    void hideEvent(QHideEvent* event) override;

private:
    enum class Phase { Ready, Loading, LoadFailed };
    void showSpacers();
    void setPhase(Phase phase);
    FormDrafts::Values values() const;
    // The form shows what it was opened with: that is what a change is measured
    // against, and a draft kept for this path is given back.
    void settle();

    Options m_options;
    FormGroup* m_form = nullptr;
    QPushButton* m_back;
    QPushButton* m_save;
    QWidget* m_fields;
    QWidget* m_loadFailure;
    class QLabel* m_loadFailureText;
    QPushButton* m_retry;
    Phase m_phase = Phase::Ready;
    CallGuard m_calls;
    ResponsiveGridRow* m_grid;
    QList<std::pair<QWidget*, GridSpan>> m_spacers;
    QPointer<QWidget> m_overlay;  // the window's busy overlay
    bool m_busyRaised = false;
    bool m_settled = false;
    bool m_mayLeave = false;  // saved, or the person agreed to leave: leaving loses nothing wanted
    FormDrafts::Values m_baseline;
};
