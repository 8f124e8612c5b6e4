#pragma once

#include "core/helper/responsive.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/form/form_mode.h"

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
// the busy overlay around each request and the reactions to the holder's outcome
// (a failure card, or the list with a success snackbar). A screen builds its form
// and fields, then sends in submit().
class AdminFormScreen : public AdminInnerScreen {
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

    // Reactions to the holder's published states.
    void showFailure(const QString& message);
    void finishSaved();

protected:
    void setForm(FormGroup* form) { m_form = form; }
    QWidget* fieldArea() const { return m_fields; }
    void addCell(QWidget* cell, GridSpan span);
    // Places "Save" as the next cell of the grid.
    void addSaveButton(GridSpan span);
    // An empty cell of the spacer's height; span 0 leaves it out on small windows.
    void addSpacer(GridSpan span);
    // A grey note such as "* Leave it blank ...".
    QLabel* addNote(const QString& text, GridSpan span);

    void showBusy();
    void hideBusy();

    // Checks of the form's own beyond the catalogue's rules, run before validity is
    // judged (they may set errors on controls).
    virtual void checkBeforeSubmit() { }
    // The form is valid and the overlay is up: send, or hide the overlay.
    virtual void submit() = 0;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showSpacers();

    Options m_options;
    FormGroup* m_form = nullptr;
    QPushButton* m_back;
    QPushButton* m_save;
    QWidget* m_fields;
    ResponsiveGridRow* m_grid;
    QList<std::pair<QWidget*, GridSpan>> m_spacers;
    QPointer<QWidget> m_overlay;  // the window's busy overlay
    bool m_busyRaised = false;
};
