#pragma once

#include "core/form/form_value.h"
#include "ui/widgets/custom_field/field_shell.h"

#include <functional>
#include <optional>

class QPushButton;

// Asks the user for one image file; nothing when the dialog is cancelled or fails.
// Tests give their own picker instead of the system dialog.
using FilePicker = std::function<std::optional<PickedFile>(QWidget* parent)>;
FilePicker systemImagePicker();

// An image file input bound to a picked-files control. It keeps the newest file
// only and shows its name, or "Pick Image".
class CustomFileField : public FieldShell {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString controlName;
        FilePicker picker = systemImagePicker();  // a seam: tests pass their own
    };

    CustomFileField(FormGroup& form, Options options, QWidget* parent = nullptr);

    void pick();
    QPushButton* body() const { return m_body; }

protected:
    void showValue() override;

private:
    FilePicker m_picker;
    QPushButton* m_body;
};
