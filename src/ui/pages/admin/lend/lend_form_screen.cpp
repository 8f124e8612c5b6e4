#include "ui/pages/admin/lend/lend_form_screen.h"

#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/form/holder_link.h"
#include "ui/pages/admin/form/item_loaders.h"
#include "ui/pages/admin/form/item_text.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"

namespace {

GridSpan fromMedium(int span)
{
    return GridSpan{12, std::nullopt, span};
}

std::optional<DateTime> parsedDate(const std::optional<QString>& text)
{
    return text ? DateTime::parse(*text) : std::nullopt;
}

}  // namespace

LendFormScreen::LendFormScreen(const AppContext& context, FormMode mode, std::optional<qint64> id, QWidget* parent)
    : AdminFormScreen(context,
        {.title = mode == FormMode::Create ? QStringLiteral("Add User's lend") : QStringLiteral("Edit User's Lend"),
            .listPath = QStringLiteral("/admin/lends"),
            .successText = mode == FormMode::Create ? QStringLiteral("Lend Added Successfully")
                                                    : QStringLiteral("Lend Updated Successfully")},
        parent)
    , m_mode(mode)
    , m_id(static_cast<int>(id.value_or(0)))
{
    CustomFormControl& catalogue = context.forms();
    setForm(new FormGroup({catalogue.startBorrowDate(), catalogue.returnBorrowDate(), catalogue.userId(),
                              catalogue.bookId(), catalogue.returned()},
        {}, this));

    const ServiceSettings& settings = context.holders().settings();
    QWidget* area = fieldArea();
    auto select = [this, area](const char* label, const char* controlName, const char* hint, ItemLoader loader,
                      bool searchesService) {
        return new CustomSearchField(*form(),
            {.label = QString::fromUtf8(label),
                .controlName = QString::fromLatin1(controlName),
                .hint = QString::fromUtf8(hint),
                .loader = std::move(loader),
                .single = true,
                .searchesService = searchesService},
            area);
    };
    addCell(new CustomDateField(
                *form(), {.label = QStringLiteral("Start From"), .controlName = QStringLiteral("start_date")}, area),
        fromMedium(6));
    addCell(new CustomDateField(
                *form(), {.label = QStringLiteral("Return At"), .controlName = QStringLiteral("finish_date")}, area),
        fromMedium(6));
    addCell(select("User", "user_id", "Select User", ItemLoaders::users(settings), true), fromMedium(6));
    addCell(select("Book", "book_id", "Select Book", ItemLoaders::books(settings), true), fromMedium(6));
    addCell(select("Returned?", "returned", "Select Returned", ItemLoaders::yesNo(), false), fromMedium(3));
    addSpacer(GridSpan{0, std::nullopt, 6});
    addSaveButton(fromMedium(3));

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
    auto set = [this](const char* name, const auto& value) {
        if (value)
            form()->control(QString::fromLatin1(name))->setValue(*value);
    };
    set("start_date", parsedDate(lend.startDate));
    set("finish_date", parsedDate(lend.finishDate));
    if (lend.user)
        set("user_id", std::optional(ItemText::of(lend.user->id, lend.user->name)));
    if (lend.book)
        set("book_id", std::optional(ItemText::of(lend.book->id, lend.book->title)));
    if (lend.returned)
        set("returned", std::optional(*lend.returned ? QStringLiteral("Yes") : QStringLiteral("No")));
}

void LendFormScreen::submit()
{
    auto text = [this](const char* name) { return form()->control(QString::fromLatin1(name))->text(); };
    auto dateText = [this](const char* name) -> std::optional<QString> {
        if (const auto* day = std::get_if<DateTime>(&form()->control(QString::fromLatin1(name))->value()))
            return day->toText();
        return std::nullopt;
    };
    User user;
    user.id = ItemText::id(text("user_id"));
    user.name = ItemText::name(text("user_id"));
    Book book;
    book.id = ItemText::id(text("book_id"));
    book.title = ItemText::name(text("book_id"));
    Lend lend;
    lend.startDate = dateText("start_date");
    lend.finishDate = dateText("finish_date");
    lend.returned = text("returned") == QStringLiteral("Yes");
    lend.book = book;
    lend.user = user;

    AdminLendCubit& holder = context().holders().get<AdminLendCubit>();
    if (m_mode == FormMode::Create)
        saveRecord<AdminLendCubit>(this, holder.store(lend));
    else
        saveRecord<AdminLendCubit>(this, holder.update(m_id, lend));
}
