/*
 * Holds one input's value, errors and touched flag. A changed value is stored, validated, then
 * announced, so listeners find errors that belong to the new value.
 */
#include "core/form/form_control.h"

FormControl::FormControl(QString name, std::vector<Validator> validators, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_validators(std::move(validators))
{
    // Errors are there from the start, before any value is set.
    validate();
}

QString FormControl::text() const
{
    const auto* t = std::get_if<QString>(&m_value);
    return t ? *t : QString();
}

void FormControl::setValue(FormValue value)
{
    // Setting an equal value does nothing, so errors placed by setErrors stay.
    if (value == m_value)
        return;
    m_value = std::move(value);
    validate();
    // FormGroup runs its checks on valueChanged, so their errors are in place before this
    // statusChanged goes out.
    Q_EMIT valueChanged();
    Q_EMIT statusChanged();
}

void FormControl::markAsTouched()
{
    if (m_touched)
        return;
    m_touched = true;
    Q_EMIT statusChanged();
}

void FormControl::reset()
{
    m_value = std::monostate{};
    m_touched = false;
    validate();
    Q_EMIT valueChanged();
    Q_EMIT statusChanged();
}

void FormControl::setErrors(std::vector<FormError> errors)
{
    if (errors == m_errors)
        return;
    m_errors = std::move(errors);
    Q_EMIT statusChanged();
}

void FormControl::removeError(const QString& key)
{
    std::vector<FormError> kept;
    for (const auto& e : m_errors)
        if (e.key != key)
            kept.push_back(e);
    setErrors(std::move(kept));
}

void FormControl::validate()
{
    // Also drops errors that setErrors put in from outside.
    m_errors.clear();
    for (const auto& check : m_validators)
        if (auto error = check(m_value))
            m_errors.push_back(std::move(*error));
}
