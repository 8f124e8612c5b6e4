/*
 * Provides the table of texts, paths and calls that lets one name form serve categories, authors
 * and publishers. nameFormKind() builds an entry per kind, and withHolder() adds the load, store
 * and update calls for that kind's holder type. The type is known just inside the templates;
 * callers see plain std::function members and need no knowledge of the holder behind them.
 */
#include "ui/pages/admin/category/name_form_kinds.h"

#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "ui/pages/admin/form/holder_link.h"

namespace {

// The holder calls of one kind, written once for the three.
template <class Cubit> void bindHolder(NameFormKind& kind)
{
    using Record = typename Cubit::Record;
    // Makes a record that carries the name and leaves its other members at their defaults. It
    // captures nothing and is copied into the two closures below, so they stay usable after
    // bindHolder() returns.
    auto record = [](const QString& name) {
        Record r;
        r.name = name;
        return r;
    };
    kind.load = [](AdminFormScreen* screen, HolderScope& holders, const QString& slug,
                    std::function<void(const std::optional<QString>&)> onName) {
        // onName is captured by copy, since the record can arrive after this call has returned. It
        // gets the name as an optional, so a record without one is reported too.
        loadRecord(
            screen, holders.get<Cubit>(), slug, [onName](const Record& loaded) { onName(loaded.name); }, true);
    };
    kind.store = [record](AdminFormScreen* screen, HolderScope& holders, const QString& name) {
        saveRecord<Cubit>(screen, holders.get<Cubit>().store(record(name)));
    };
    // The slug picks the record to change, while the name travels inside the new record; the two
    // are independent, so a rename still addresses the record it was opened for.
    kind.update = [record](AdminFormScreen* screen, HolderScope& holders, const QString& name, const QString& slug) {
        saveRecord<Cubit>(screen, holders.get<Cubit>().update(record(name), slug));
    };
}

template <class Cubit> NameFormKind withHolder(NameFormKind kind)
{
    // The kind was taken by value, so the calls are added to a copy of the texts given by the
    // caller.
    bindHolder<Cubit>(kind);
    return kind;
}

}  // namespace

const NameFormKind& nameFormKind(NameKind kind)
{
    // The first call builds these three entries, whichever kind it asks for. Being static, they
    // live until the program ends, which NameFormScreen needs because it keeps a reference. The
    // entry member is a pointer to a catalogue method and is called later on the context's own
    // catalogue.
    static const NameFormKind category = withHolder<AdminCategoryCubit>({
        .createTitle = QStringLiteral("Add Category to Library"),
        .editTitle = QStringLiteral("Edit Category"),
        .entry = &CustomFormControl::categoryName,
        .controlName = QStringLiteral("category_name"),
        .createdText = QStringLiteral("Category Added Successfully"),
        .updatedText = QStringLiteral("Category Updated Successfully"),
        .listPath = QStringLiteral("/admin/categories"),
    });
    static const NameFormKind author = withHolder<AdminAuthorCubit>({
        .createTitle = QStringLiteral("Add Author to Library"),
        .editTitle = QStringLiteral("Edit Author"),
        .entry = &CustomFormControl::authorName,
        .controlName = QStringLiteral("author_name"),
        .createdText = QStringLiteral("Author Added Successfully"),
        .updatedText = QStringLiteral("Author Updated Successfully"),
        .listPath = QStringLiteral("/admin/authors"),
    });
    static const NameFormKind publisher = withHolder<AdminPublisherCubit>({
        .createTitle = QStringLiteral("Add Publisher to Library"),
        .editTitle = QStringLiteral("Edit Publisher"),
        .entry = &CustomFormControl::publisherName,
        .controlName = QStringLiteral("publisher_name"),
        .createdText = QStringLiteral("Publisher Added Successfully"),
        .updatedText = QStringLiteral("Publisher Updated Successfully"),
        .listPath = QStringLiteral("/admin/publishers"),
    });
    switch (kind) {
    case NameKind::Category:
        return category;
    case NameKind::Author:
        return author;
    case NameKind::Publisher:
        // Leaves the switch for the return below, so the function returns a value on every path.
        break;
    }
    return publisher;
}
