#pragma once

#include "core/form/account_controls.h"
#include "core/form/form_control.h"

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class FormGroup;
// A catalogue entry: one control under its name.
using FormEntry = std::pair<QString, FormControl*>;
// A check over the whole form, run whenever any value of it changes.
using GroupCheck = std::function<void(FormGroup&)>;

// A form: controls in the order the screen lists them, plus group checks. It takes
// over the controls fresh from the catalogue, so their values live as long as the
// form; any other control stays with its owner.
class FormGroup : public QObject {
    Q_OBJECT
public:
    explicit FormGroup(std::vector<FormEntry> entries, std::vector<GroupCheck> checks = {}, QObject* parent = nullptr);

    FormControl* control(const QString& name) const;
    const std::vector<FormEntry>& entries() const { return m_entries; }
    bool valid() const;
    void markAllAsTouched();
    // Clears every value and touched flag.
    void reset();

    // The password and its confirmation must be equal.
    static GroupCheck mustMatch(
        QString controlName = AccountControl::password, QString matchingName = AccountControl::passwordConfirmation);

Q_SIGNALS:
    void valueChanged();

private:
    void runChecks();

    std::vector<FormEntry> m_entries;
    std::vector<GroupCheck> m_checks;
    bool m_resetting = false;
};
