#pragma once

#include "core/form/form_group.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// How a form shows a record and reads it back: one row per control, under the
// control's name, with how the record's field becomes the control's value and how the
// control's value goes back into a record. A form fills its controls and makes its
// request body from the same rows, so a field cannot be shown and then left out.
template <class Record> struct RecordField {
    QString controlName;
    // The control's value for the record; nothing when the record does not carry the
    // field (the control is then left as the form made it: empty).
    std::function<std::optional<FormValue>(const Record&)> write;
    // Sets the record's field from the control.
    std::function<void(const FormControl&, Record&)> read;
};

template <class Record> using RecordFields = std::vector<RecordField<Record>>;

// The names of the controls the fields are shown in, in the table's order.
template <class Record> QStringList controlNamesOf(const RecordFields<Record>& fields)
{
    QStringList names;
    for (const RecordField<Record>& field : fields)
        names.append(field.controlName);
    return names;
}

// Writes each field the record carries into its control.
template <class Record> void writeRecord(FormGroup& form, const RecordFields<Record>& fields, const Record& record)
{
    for (const RecordField<Record>& field : fields)
        if (FormControl* control = form.control(field.controlName))
            if (std::optional<FormValue> value = field.write(record))
                control->setValue(std::move(*value));
}

// The record as the form's controls hold it.
template <class Record> Record readRecord(const FormGroup& form, const RecordFields<Record>& fields)
{
    Record record;
    for (const RecordField<Record>& field : fields)
        if (const FormControl* control = form.control(field.controlName))
            field.read(*control, record);
    return record;
}

// A text field of the record in a text control, read back without the blanks around it.
template <class Record> RecordField<Record> textField(QString controlName, std::optional<QString> Record::*member)
{
    return {std::move(controlName),
        [member](const Record& record) -> std::optional<FormValue> {
            if (const auto& text = record.*member)
                return FormValue(*text);
            return std::nullopt;
        },
        [member](const FormControl& control, Record& record) { record.*member = control.text().trimmed(); }};
}
