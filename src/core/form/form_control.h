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

    const QString& name() const { return name_; }
    const FormValue& value() const { return value_; }
    const std::vector<FormError>& errors() const { return errors_; }
    bool valid() const { return errors_.empty(); }
    bool touched() const { return touched_; }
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

    QString name_;
    std::vector<Validator> validators_;
    FormValue value_;
    std::vector<FormError> errors_;
    bool touched_ = false;
};
