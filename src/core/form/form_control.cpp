#include "core/form/form_control.h"

FormControl::FormControl(QString name, std::vector<Validator> validators, QObject* parent)
    : QObject(parent), name_(std::move(name)), validators_(std::move(validators))
{
    validate();
}

QString FormControl::text() const
{
    const auto* t = std::get_if<QString>(&value_);
    return t ? *t : QString();
}

void FormControl::setValue(FormValue value)
{
    if (value == value_) return;
    value_ = std::move(value);
    validate();
    emit valueChanged();
    emit statusChanged();
}

void FormControl::markAsTouched()
{
    if (touched_) return;
    touched_ = true;
    emit statusChanged();
}

void FormControl::reset()
{
    value_ = std::monostate{};
    touched_ = false;
    validate();
    emit valueChanged();
    emit statusChanged();
}

void FormControl::setErrors(std::vector<FormError> errors)
{
    if (errors == errors_) return;
    errors_ = std::move(errors);
    emit statusChanged();
}

void FormControl::removeError(const QString& key)
{
    std::vector<FormError> kept;
    for (const auto& e : errors_)
        if (e.key != key) kept.push_back(e);
    setErrors(std::move(kept));
}

void FormControl::validate()
{
    errors_.clear();
    for (const auto& check : validators_)
        if (auto error = check(value_)) errors_.push_back(std::move(*error));
}
