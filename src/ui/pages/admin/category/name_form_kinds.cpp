/*
 * Builds the tables of texts and calls that let one name form serve categories, authors and
 * publishers. Each kind starts from its own texts, and bindHolder completes it with calls into its
 * cubit, so the form needs no knowledge of the record's type. The finished tables are shared
 * through const references.
 */
#include "ui/pages/admin/category/name_form_kinds.h"

#include "core/form/custom_form_control.h"
#include "core/form/name_controls.h"
#include "cubit/holder_scope.h"
#include "ui/pages/admin/form/holder_link.h"
#include "ui/pages/admin/form/record_fields.h"

namespace {

// The holder calls of one kind, written once for the three.
template <class Cubit> void bindHolder(NameFormKind& kind)
{
    using Record = typename Cubit::Record;
    // controlName must already be set here, as it ties the record's name to the form's control.
    // The table is a local variable, so each call below keeps its own copy.
    const RecordFields<Record> fields{textField<Record>(kind.controlName, &Record::name)};
    kind.fieldControls = controlNamesOf(fields);
    kind.load = [fields](AdminFormScreen* screen, HolderScope& holders, const QString& slug) {
        loadRecord(
            screen, holders.get<Cubit>(), slug,
            // A record without a name leaves the field empty.
            [screen, fields](const Record& loaded) { writeRecord(*screen->form(), fields, loaded); }, true);
    };
    // The form is read when this call runs, not when the kind is built, so the record holds what
    // the field contains at that moment.
    kind.store = [fields](AdminFormScreen* screen, HolderScope& holders) {
        saveRecord<Cubit>(screen, holders.get<Cubit>().store(readRecord(*screen->form(), fields)));
    };
    kind.update = [fields](AdminFormScreen* screen, HolderScope& holders, const QString& slug) {
        saveRecord<Cubit>(screen, holders.get<Cubit>().update(readRecord(*screen->form(), fields), slug));
    };
}

// Takes the kind by value, so a braced list of texts can be passed in and completed before it is
// stored as a constant.
template <class Cubit> NameFormKind withHolder(NameFormKind kind)
{
    bindHolder<Cubit>(kind);
    return kind;
}

}  // namespace

const NameFormKind& nameFormKind(NameKind kind)
{
    // The three tables are built on the first call, whichever kind it asks for, and live until the
    // program ends. NameFormScreen relies on that, as it keeps a reference.
    static const NameFormKind category = withHolder<AdminCategoryCubit>({
        .createTitle = QStringLiteral("Add Category to Library"),
        .editTitle = QStringLiteral("Edit Category"),
        .entry = &CustomFormControl::categoryName,
        .controlName = NameControl::category,
        .createdText = QStringLiteral("Category Added Successfully"),
        .updatedText = QStringLiteral("Category Updated Successfully"),
    });
    static const NameFormKind author = withHolder<AdminAuthorCubit>({
        .createTitle = QStringLiteral("Add Author to Library"),
        .editTitle = QStringLiteral("Edit Author"),
        .entry = &CustomFormControl::authorName,
        .controlName = NameControl::author,
        .createdText = QStringLiteral("Author Added Successfully"),
        .updatedText = QStringLiteral("Author Updated Successfully"),
    });
    static const NameFormKind publisher = withHolder<AdminPublisherCubit>({
        .createTitle = QStringLiteral("Add Publisher to Library"),
        .editTitle = QStringLiteral("Edit Publisher"),
        .entry = &CustomFormControl::publisherName,
        .controlName = NameControl::publisher,
        .createdText = QStringLiteral("Publisher Added Successfully"),
        .updatedText = QStringLiteral("Publisher Updated Successfully"),
    });
    switch (kind) {
    case NameKind::Category:
        return category;
    case NameKind::Author:
        return author;
    case NameKind::Publisher:
        break;
    }
    return publisher;
}
