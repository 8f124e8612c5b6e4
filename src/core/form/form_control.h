#pragma once

#include "core/form/validators.h"

#include <QObject>
#include <vector>

// One named input of a form: a typed value (absent until set), ordered validators,
// the errors they found in validator order, and whether the user has touched it.
class FormControl : public QObject {
    Q_OBJECT
public:
    FormControl(QString name, std::vector<Validator> validators, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    const FormValue& value() const { return m_value; }
    const std::vector<FormError>& errors() const { return m_errors; }
    bool valid() const { return m_errors.empty(); }
    bool touched() const { return m_touched; }
    // The value as text ("" when absent or not text).
    QString text() const;

    void setValue(FormValue value);
    void markAsTouched();
    // Clears the value and the touched flag.
    void reset();

    // Replaces the errors (form-level checks) or removes one by key.
    void setErrors(std::vector<FormError> errors);
    void removeError(const QString& key);

Q_SIGNALS:
    void valueChanged();
    // Errors or the touched flag changed.
    void statusChanged();

private:
    void validate();

    QString m_name;
    std::vector<Validator> m_validators;
    FormValue m_value;
    std::vector<FormError> m_errors;
    bool m_touched = false;
};
