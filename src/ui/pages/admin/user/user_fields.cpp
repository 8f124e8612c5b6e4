/*
 * Pairs each control of the user form with a way to read it from a User and a way to write it
 * back, so one table serves both filling the form and collecting it.
 */
#include "ui/pages/admin/user/user_fields.h"

#include "core/form/account_controls.h"
#include "core/helper/string_extension.h"
#include "ui/pages/admin/form/item_text.h"

namespace {

RecordFields<User> makeUserFields()
{
    return {
        textField<User>(AccountControl::name, &User::name),
        textField<User>(AccountControl::email, &User::email),
        textField<User>(AccountControl::address, &User::address),
        {AccountControl::role,
            [](const User& user) -> std::optional<FormValue> {
                if (!user.role)
                    return std::nullopt;
                const std::optional<QString>& name = user.role->name;
                return FormValue(
                    ItemText::of(user.role->id, name ? std::optional(toCapitalized(*name)) : std::nullopt));
            },
            [](const FormControl& control, User& user) {
                // Built anew from the item's text, so the id and the capitalised name are all that
                // the role carries back from the form.
                Role role;
                role.id = ItemText::id(control.text());
                role.name = ItemText::name(control.text());
                user.role = role;
            }},
        // Left blank, a new user gets a number the library makes and an edited one keeps theirs.
        {AccountControl::card,
            [](const User& user) -> std::optional<FormValue> {
                if (user.card)
                    return FormValue(*user.card);
                return std::nullopt;
            },
            [](const FormControl& control, User& user) {
                // Blanks are trimmed first: " 12 " is stored as "12", while "  " leaves the card
                // the record already had.
                if (const QString card = control.text().trimmed(); !card.isEmpty())
                    user.card = card;
            }},
    };
}

}  // namespace

const RecordFields<User>& userFields()
{
    // Built on the first call and shared by later ones.
    static const RecordFields<User> fields = makeUserFields();
    return fields;
}
