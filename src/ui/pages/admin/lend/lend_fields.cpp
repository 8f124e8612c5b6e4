/*
 * Ties a lend to the controls of its form, in both directions. Each entry names a control and
 * holds two functions: one gives the value to show, or nothing when the lend has none, and the
 * other writes the control's content into a lend. The entries are built once and shared by
 * reference, so filling the form and reading it back go by the same list.
 */
#include "ui/pages/admin/lend/lend_fields.h"

#include "core/form/lend_controls.h"
#include "ui/pages/admin/form/item_text.h"

namespace {

const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");

// A date of the lend in a date control, read back as the service's date text.
RecordField<Lend> dateField(QLatin1StringView controlName, std::optional<QString> Lend::*member)
{
    return {controlName,
        [member](const Lend& lend) -> std::optional<FormValue> {
            if (const auto& text = lend.*member)
                if (const std::optional<DateTime> day = DateTime::parse(*text))
                    return FormValue(*day);
            return std::nullopt;
        },
        [member](const FormControl& control, Lend& lend) {
            // A control that holds no date leaves the lend's member as it was.
            if (const auto* day = std::get_if<DateTime>(&control.value()))
                lend.*member = day->toText();
        }};
}

RecordFields<Lend> makeLendFields()
{
    return {
        dateField(LendControl::startDate, &Lend::startDate),
        dateField(LendControl::finishDate, &Lend::finishDate),
        {LendControl::user,
            [](const Lend& lend) -> std::optional<FormValue> {
                if (lend.user)
                    return FormValue(ItemText::of(lend.user->id, lend.user->name));
                return std::nullopt;
            },
            [](const FormControl& control, Lend& lend) {
                // The new User holds only the id and the name cut from the item's text, and
                // replaces the lend's user whole.
                User user;
                user.id = ItemText::id(control.text());
                user.name = ItemText::name(control.text());
                lend.user = user;
            }},
        {LendControl::book,
            [](const Lend& lend) -> std::optional<FormValue> {
                if (lend.book)
                    return FormValue(ItemText::of(lend.book->id, lend.book->title));
                return std::nullopt;
            },
            [](const FormControl& control, Lend& lend) {
                Book book;
                book.id = ItemText::id(control.text());
                book.title = ItemText::name(control.text());
                lend.book = book;
            }},
        {LendControl::returned,
            [](const Lend& lend) -> std::optional<FormValue> {
                // An absent flag shows nothing, which differs from a stored false, shown as "No".
                if (lend.returned)
                    return FormValue(*lend.returned ? yes : no);
                return std::nullopt;
            },
            [](const FormControl& control, Lend& lend) { lend.returned = control.text() == yes; }},
    };
}

}  // namespace

const RecordFields<Lend>& lendFields()
{
    // The first call builds the list; the reference handed out stays valid for the rest of the
    // program.
    static const RecordFields<Lend> fields = makeLendFields();
    return fields;
}
