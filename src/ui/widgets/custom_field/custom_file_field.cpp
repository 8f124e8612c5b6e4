/*
 * A flat button opens a file picker and shows the name of the image the control holds. The picker
 * is a replaceable function, so pick() does not depend on the system dialog. The result goes into
 * the control, and showValue() takes the button's text from there.
 */
#include "ui/widgets/custom_field/custom_file_field.h"

#include "core/form/form_control.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

FilePicker systemImagePicker()
{
    return [](QWidget* parent) -> std::optional<PickedFile> {
        const QString path = QFileDialog::getOpenFileName(
            parent, QStringLiteral("Pick Image"), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
        // The dialog returns an empty path when it is cancelled.
        if (path.isEmpty())
            return std::nullopt;
        return PickedFile{QFileInfo(path).fileName(), path};
    };
}

CustomFileField::CustomFileField(FormGroup& form, Options options, QWidget* parent)
    : FieldShell(form, {options.label, options.controlName}, parent)
    , m_picker(std::move(options.picker))
{
    m_body = new QPushButton(this);
    m_body->setFlat(true);
    m_body->setCursor(Qt::PointingHandCursor);
    connect(m_body, &QPushButton::clicked, this, &CustomFileField::pick);
    setEditor(m_body);
}

void CustomFileField::pick()
{
    std::optional<PickedFile> file = m_picker ? m_picker(window()) : std::nullopt;
    // A cancelled or absent picker leaves both the value and the touched mark as they were.
    if (!file)
        return;
    PickedFiles files;
    if (const auto* held = std::get_if<PickedFiles>(&control()->value()))
        files = *held;
    // The new file goes to the back and older ones leave from the front: holding a.png and picking
    // b.png gives a.png, b.png and then only b.png.
    files.push_back(std::move(*file));
    // Only the newest image is kept.
    while (files.size() > 1)
        files.erase(files.begin());
    control()->setValue(files);
    control()->markAsTouched();
}

void CustomFileField::showValue()
{
    const auto* held = std::get_if<PickedFiles>(&control()->value());
    m_body->setText(held && !held->empty() ? held->back().name : QStringLiteral("Pick Image"));
}
