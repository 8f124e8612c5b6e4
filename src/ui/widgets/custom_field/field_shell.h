#pragma once

#include "core/form/form_group.h"
#include "ui/widgets/custom_field/input_decoration.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class FormControl;
class FormGroup;
class QHBoxLayout;
class QLabel;

// The outlined box of a field: painted by hand for the exact widths and radii
// (idle 1.5 px radius 8; focused 2 px radius 10; red when in error).
class FieldFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
    void setLook(bool focused, bool error);
    bool focusedLook() const { return m_focused; }
    bool errorLook() const { return m_error; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_focused = false;
    bool m_error = false;
};

// What every field names: the label over the box, the form control it is bound to
// and, for some, a leading icon (a MaterialIcon code point).
struct FieldBinding {
    QString label;
    QString controlName;
    std::optional<char16_t> icon = std::nullopt;
};

// What the four field components share: the decoration around an editor, the
// binding to a named control of a form, and the validation message below, shown
// only while the control is invalid and touched.
class FieldShell : public QWidget {
    Q_OBJECT
public:
    FieldShell(FormGroup& form, const FieldBinding& binding, QWidget* parent);

    FormControl* control() const { return m_control; }
    const QString& title() const { return m_title; }
    // The validation message shown now; empty when none.
    QString message() const;
    FieldFrame* frame() const { return m_frame; }
    // Keeps one line free below the box even while there is no message, so that
    // nothing below the field moves when a message comes or goes (a click aimed at
    // a button must land on it).
    void reserveMessageLine();

protected:
    // Puts the editor into the box; focus on it draws the focused outline.
    void setEditor(QWidget* editor);
    void addTrailing(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Called when the control's value changed, to show it in the editor.
    virtual void showValue() { }
    void refreshLook();

private:
    QPointer<FormControl> m_control;
    QString m_title;
    QString m_starNote;  // what a star after the title means, for screen readers
    FieldFrame* m_frame;
    QHBoxLayout* m_row;
    QLabel* m_message;
    QWidget* m_editor = nullptr;
    bool m_messageLineReserved = false;
};
