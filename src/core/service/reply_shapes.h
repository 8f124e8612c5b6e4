#pragma once

#include "core/service/services.h"
#include "models/decode_error.h"
#include "models/records.h"

// How the service's replies are unpacked into records.

// The body itself, which must be a JSON object.
const Json& replyObject(const Reply& reply);
// The body's "data" value, which must be a JSON object.
const Json& replyData(const Reply& reply);

// Record reply: "data" is one record.
template <class R> R recordReply(const Reply& reply)
{
    return R::fromJson(replyData(reply));
}

// Page reply: "data" is an envelope whose own "data" is the list of records.
template <class R> Pagination<R> pageReply(const Reply& reply)
{
    const Json& envelope = replyData(reply);
    const JsonReader r(envelope, "page");
    const Json* list = r.find("data");
    if (!list)
        r.fail("data", "is missing");
    return Pagination<R>::fromJson(envelope, r.readList<R>(*list, "data"));
}

// Page reply of at most `limit` records, as the request asked (no limit when it is 0):
// a page holding more than was asked for is refused before any record is read, not
// held in memory.
template <class R> auto pageOfAtMost(int limit)
{
    return [limit](const Reply& reply) {
        const Json& envelope = replyData(reply);
        const Json* list = JsonReader(envelope, "page").find("data");
        if (limit > 0 && list && list->is_array() && list->size() > std::size_t(limit))
            throw DecodeError(QStringLiteral("page: \"data\" holds %1 records, more than the %2 asked for")
                                  .arg(qulonglong(list->size()))
                                  .arg(limit));
        return pageReply<R>(reply);
    };
}

// Record-with-books reply: "data" is a record whose "books" is a page envelope of
// books (which may hold no books).
template <class R> R recordWithBooksReply(const Reply& reply)
{
    const Json& record = replyData(reply);
    const JsonReader r(record, "reply");
    const Json* books = r.find("books");
    if (!books || !books->is_object() || !books->contains("data"))
        r.fail("books", "has no page of books");
    return R::fromJson(record);
}
