/*
 * Joins named controls into one form and runs checks that span several of them. Each control's
 * valueChanged reruns all checks and is then passed on as the group's own signal. Checks write
 * their findings into the controls, so valid() only has to ask those.
 */
#include "core/form/form_group.h"

#include "core/form/custom_form_control.h"

FormGroup::FormGroup(std::vector<FormEntry> entries, std::vector<GroupCheck> checks, QObject* parent)
    : QObject(parent)
    , m_entries(std::move(entries))
    , m_checks(std::move(checks))
{
    for (const auto& [name, control] : m_entries) {
        // A control fresh from the catalogue becomes this form's own.
        if (qobject_cast<CustomFormControl*>(control->parent()))
            control->setParent(this);
        connect(control, &FormControl::valueChanged, this, [this] {
            runChecks();
            Q_EMIT valueChanged();
        });
    }
    runChecks();
}

FormControl* FormGroup::control(const QString& name) const
{
    for (const auto& [n, c] : m_entries)
        if (n == name)
            return c;
    return nullptr;
}

bool FormGroup::valid() const
{
    // A form without entries counts as valid.
    for (const auto& [name, control] : m_entries)
        if (!control->valid())
            return false;
    return true;
}

void FormGroup::markAllAsTouched()
{
    for (const auto& [name, control] : m_entries)
        control->markAsTouched();
}

void FormGroup::reset()
{
    // The checks see the form only once every control is cleared: half-way, a
    // cleared password against a still-filled confirmation would mark it touched.
    m_resetting = true;
    for (const auto& [name, control] : m_entries)
        control->reset();
    m_resetting = false;
    // The one run over the cleared form: two absent values are equal, so mustMatch leaves the
    // confirmation untouched.
    runChecks();
}

void FormGroup::runChecks()
{
    if (m_resetting)
        return;
    for (const auto& check : m_checks)
        check(*this);
}

GroupCheck FormGroup::mustMatch(QString controlName, QString matchingName)
{
    // The names are captured by value because the check outlives this call.
    return [controlName, matchingName](FormGroup& form) {
        FormControl* control = form.control(controlName);
        FormControl* matching = form.control(matchingName);
        if (!control || !matching)
            return;
        if (control->value() == matching->value()) {
            matching->removeError(QStringLiteral("mustMatch"));
        } else {
            // Neither setErrors nor markAsTouched emits valueChanged, so a check can call them
            // without starting runChecks again.
            matching->setErrors({FormError{QStringLiteral("mustMatch"), {}}});
            matching->markAsTouched();
        }
    };
}
