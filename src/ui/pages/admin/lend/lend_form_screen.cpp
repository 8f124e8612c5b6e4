/*
 * Builds the form for one lend, fills it when an existing lend is edited, and sends it back when
 * saved. The constructor makes the form group first, then the fields that find their controls in
 * it by name, and in edit mode starts the load. The loaded lend is written into the controls
 * through lendFields(), and submit() reads the same list the other way before it stores or
 * updates.
 */
#include "ui/pages/admin/lend/lend_form_screen.h"

#include "core/form/custom_form_control.h"
#include "core/form/lend_controls.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/form/holder_link.h"
#include "ui/pages/admin/form/item_loaders.h"
#include "ui/pages/admin/lend/lend_fields.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"

namespace {

GridSpan fromMedium(int span)
{
    return GridSpan{12, std::nullopt, span};
}

}  // namespace

// Without an id m_id is 0, which the create branch of submit() does not use.
LendFormScreen::LendFormScreen(
    const AppContext& context, FormMode mode, QString listPath, std::optional<qint64> id, QWidget* parent)
    : AdminFormScreen(context,
        {.title = mode == FormMode::Create ? QStringLiteral("Add User's lend") : QStringLiteral("Edit User's Lend"),
            .listPath = std::move(listPath),
            .successText = mode == FormMode::Create ? QStringLiteral("Lend Added Successfully")
                                                    : QStringLiteral("Lend Updated Successfully")},
        parent)
    , m_mode(mode)
    , m_id(static_cast<int>(id.value_or(0)))
{
    CustomFormControl& catalogue = context.forms();
    // The group has to be set before any field is made, since each field below is given *form().
    setForm(new FormGroup({catalogue.startBorrowDate(), catalogue.returnBorrowDate(), catalogue.userId(),
                              catalogue.bookId(), catalogue.returned()},
        {}, this));

    const ServiceSettings& settings = context.holders().settings();
    QWidget* area = fieldArea();
    // One item can be chosen in each of these selects. Users and books are searched through the
    // service, while the yes and no choices are not.
    auto select = [this, area](const char* label, QLatin1StringView controlName, const char* hint, ItemLoader loader,
                      bool searchesService) {
        return new CustomSearchField(*form(),
            {.label = QString::fromUtf8(label),
                .controlName = controlName,
                .hint = QString::fromUtf8(hint),
                .loader = std::move(loader),
                .single = true,
                .searchesService = searchesService},
            area);
    };
    // From medium width the spans add up to rows of 12: 6 + 6 for the dates, 6 + 6 for user and
    // book, then 3 + 6 + 3 for "Returned?", the spacer and the save button.
    addCell(new CustomDateField(
                *form(), {.label = QStringLiteral("Start From"), .controlName = LendControl::startDate}, area),
        fromMedium(6));
    addCell(new CustomDateField(
                *form(), {.label = QStringLiteral("Return At"), .controlName = LendControl::finishDate}, area),
        fromMedium(6));
    addCell(select("User", LendControl::user, "Select User", ItemLoaders::users(settings), true), fromMedium(6));
    addCell(select("Book", LendControl::book, "Select Book", ItemLoaders::books(settings), true), fromMedium(6));
    addCell(select("Returned?", LendControl::returned, "Select Returned", ItemLoaders::yesNo(), false), fromMedium(3));
    addSpacer(GridSpan{0, std::nullopt, 6});
    addSaveButton(fromMedium(3));

    // Loading comes last because the reply is written into the form made above.
    if (mode == FormMode::Edit)
        load();
}

void LendFormScreen::load()
{
    // No busy overlay while the lend loads.
    loadRecord(
        this, context().holders().get<AdminLendCubit>(), m_id, [this](const Lend& lend) { fill(lend); }, false);
}

void LendFormScreen::fill(const Lend& lend)
{
    // A field the lend does not carry, or a date that does not read, stays empty.
    writeRecord(*form(), lendFields(), lend);
}

void LendFormScreen::submit()
{
    // The lend sent is made from the controls alone. The id has no control, so an update passes
    // m_id beside it.
    const Lend lend = readRecord(*form(), lendFields());
    AdminLendCubit& holder = context().holders().get<AdminLendCubit>();
    if (m_mode == FormMode::Create)
        saveRecord<AdminLendCubit>(this, holder.store(lend));
    else
        saveRecord<AdminLendCubit>(this, holder.update(m_id, lend));
}
