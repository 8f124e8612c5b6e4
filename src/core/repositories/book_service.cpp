/*
 * Reads the public book catalogue: a page of the list, one book by its slug, or a keyword search.
 * Each method describes a GET and gives unpack the reader for its reply, with no state kept
 * between calls.
 */
#include "core/repositories/book_service.h"

#include "core/repositories/page_sizes.h"
#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"

namespace {

// Keeps "not given" apart from a number: 3 becomes "3", while an absent value stays absent instead
// of turning into "0".
std::optional<QString> numberText(std::optional<int> n)
{
    return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
}

}  // namespace

QCoro::Task<Pagination<Book>> BookService::fetch(int page)
{
    return unpack(get(QStringLiteral("/books"),
                      {{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("limit"), QString::number(PageSize::list)}}),
        pageOfAtMost<Book>(PageSize::list));
}

QCoro::Task<Book> BookService::show(const QString& slug)
{
    return unpack(get(QStringLiteral("/books/") + pathSegment(slug)), &recordReply<Book>);
}

QCoro::Task<Pagination<Book>> BookService::search(
    const QString& keyword, std::optional<int> page, std::optional<int> pageSize)
{
    // Without a page size the limit parameter has no value, and the page reader is given 0.
    return unpack(get(QStringLiteral("/books/search/") + pathSegment(keyword),
                      {{QStringLiteral("page"), numberText(page)}, {QStringLiteral("limit"), numberText(pageSize)}}),
        pageOfAtMost<Book>(pageSize.value_or(0)));
}
