#include "ui/pages/admin/form/item_loaders.h"

#include "core/helper/string_extension.h"
#include "core/repositories/admin_author_service.h"
#include "core/repositories/admin_book_service.h"
#include "core/repositories/admin_category_service.h"
#include "core/repositories/admin_publisher_service.h"
#include "core/repositories/admin_role_service.h"
#include "core/repositories/admin_user_service.h"
#include "core/repositories/book_service.h"
#include "core/repositories/page_sizes.h"
#include "ui/pages/admin/form/item_text.h"

#include <QCoroTimer>
#include <QTimer>

namespace ItemLoaders {

namespace {

// Title or name is picked at compile time, so a record type with neither does not compile.
// Capitalising touches only a name that is there: id 3 with "admin" gives "3. Admin", and id 3
// without a name gives "3.".
template <class Record> QStringList itemTexts(const Pagination<Record>& page, bool capitalized)
{
    QStringList items;
    for (const Record& record : page.records) {
        std::optional<QString> name;
        if constexpr (requires { record.title; })
            name = record.title;
        else
            name = record.name;
        if (name && capitalized)
            name = toCapitalized(*name);
        items.append(ItemText::of(record.id, name));
    }
    return items;
}

// A free coroutine: its arguments live in its own frame, whatever happens to the
// loader that started it.
template <class Service> QCoro::Task<QStringList> firstPage(ServiceSettings settings, bool capitalized)
{
    // The service is a local of the coroutine, so it outlives the wait for its own reply.
    Service service(settings);
    auto pending = service.fetch(PageSize::whole, 1);
    const auto page = co_await std::move(pending);
    co_return itemTexts(page, capitalized);
}

// The role service's fetch() takes no page size or number, so this cannot go through firstPage().
QCoro::Task<QStringList> allRoles(ServiceSettings settings)
{
    AdminRoleService service(settings);
    auto pending = service.fetch();
    const auto page = co_await std::move(pending);
    co_return itemTexts(page, true);
}

QCoro::Task<QStringList> yesAndNo()
{
    // The zero timer makes the fixed answer arrive through the event loop, after the caller has
    // returned, as a fetched list would.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    co_return QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
}

// The records that match the typed text, as the service finds them (the first
// PageSize::whole of them).
template <class Service> QCoro::Task<QStringList> matches(ServiceSettings settings, QString text, bool capitalized)
{
    Service service(settings);
    auto pending = service.search(text);
    const auto page = co_await std::move(pending);
    co_return itemTexts(page, capitalized);
}

QCoro::Task<QStringList> bookMatches(ServiceSettings settings, QString text)
{
    BookService service(settings);
    auto pending = service.search(text, 1, PageSize::whole);
    const auto page = co_await std::move(pending);
    co_return itemTexts(page, false);
}

template <class Service> ItemLoader pageLoader(const ServiceSettings& settings, bool capitalized)
{
    return [settings, capitalized](const QString& text) {
        return text.trimmed().isEmpty() ? firstPage<Service>(settings, capitalized)
                                        : matches<Service>(settings, text, capitalized);
    };
}

}  // namespace

ItemLoader authors(const ServiceSettings& settings)
{
    return pageLoader<AdminAuthorService>(settings, false);
}

ItemLoader categories(const ServiceSettings& settings)
{
    return pageLoader<AdminCategoryService>(settings, false);
}

ItemLoader publishers(const ServiceSettings& settings)
{
    return pageLoader<AdminPublisherService>(settings, false);
}

ItemLoader roles(const ServiceSettings& settings)
{
    return [settings](const QString&) { return allRoles(settings); };
}

// Names and titles as they were entered ("Anne-Marie McDonald", "The Quiet Orchard"),
// as the loaded lend's own items give them; only role names are capitalised.
ItemLoader users(const ServiceSettings& settings)
{
    return pageLoader<AdminUserService>(settings, false);
}

ItemLoader books(const ServiceSettings& settings)
{
    // Books are searched in the catalogue, as the book list does.
    return [settings](const QString& text) {
        return text.trimmed().isEmpty() ? firstPage<AdminBookService>(settings, false) : bookMatches(settings, text);
    };
}

ItemLoader yesNo()
{
    return [](const QString&) { return yesAndNo(); };
}

}  // namespace ItemLoaders
