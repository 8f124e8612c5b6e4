#include "core/form/form_group.h"

FormGroup::FormGroup(std::vector<FormEntry> entries, std::vector<GroupCheck> checks, QObject* parent)
    : QObject(parent), entries_(std::move(entries)), checks_(std::move(checks))
{
    for (const auto& [name, control] : entries_)
        connect(control, &FormControl::valueChanged, this, [this] {
            runChecks();
            emit valueChanged();
        });
    runChecks();
}

FormControl* FormGroup::control(const QString& name) const
{
    for (const auto& [n, c] : entries_)
        if (n == name) return c;
    return nullptr;
}

bool FormGroup::valid() const
{
    for (const auto& [name, control] : entries_)
        if (!control->valid()) return false;
    return true;
}

void FormGroup::markAllAsTouched()
{
    for (const auto& [name, control] : entries_) control->markAsTouched();
}

void FormGroup::reset()
{
    // The checks see the form only once every control is cleared: half-way, a
    // cleared password against a still-filled confirmation would mark it touched.
    resetting_ = true;
    for (const auto& [name, control] : entries_) control->reset();
    resetting_ = false;
    runChecks();
}

void FormGroup::runChecks()
{
    if (resetting_) return;
    for (const auto& check : checks_) check(*this);
}

GroupCheck FormGroup::mustMatch(QString controlName, QString matchingName)
{
    return [controlName, matchingName](FormGroup& form) {
        FormControl* control = form.control(controlName);
        FormControl* matching = form.control(matchingName);
        if (!control || !matching) return;
        if (control->value() == matching->value()) {
            matching->removeError(QStringLiteral("mustMatch"));
        } else {
            matching->setErrors({FormError{QStringLiteral("mustMatch"), {}}});
            matching->markAsTouched();
        }
    };
}
