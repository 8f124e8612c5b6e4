#pragma once

#include "core/repositories/page_sizes.h"
#include "core/service/path_segment.h"
#include "core/service/reply_shapes.h"
#include "core/service/services.h"

#include <QString>

// The operations every administration family shares, written once. A family
// names its record, key, collection path and reply shape:
//
//   struct Family {
//       using Record = ...; using Key = QString or int;
//       static constexpr auto keyField = &Record::slug;  // or &Record::id: the key's field
//       static constexpr const char* path = "/admin/...";
//       static constexpr bool withBooks;   // show/create/update reply carries "books"
//       static constexpr bool searchable;
//   };
template <class Family> class AdminCollection : public Services {
public:
    using Record = typename Family::Record;
    using Key = typename Family::Key;
    using Services::Services;

    QCoro::Task<Pagination<Record>> fetch(int pageSize, int page)
    {
        return unpack(get(QString::fromLatin1(Family::path),
                          {{QStringLiteral("page"), QString::number(page)},
                              {QStringLiteral("limit"), QString::number(pageSize)}}),
            pageOfAtMost<Record>(pageSize));
    }

    QCoro::Task<Record> show(const Key& key) { return unpack(get(recordPath(key)), &readRecord); }

    // Page `page` of the matches, PageSize::whole to a page.
    QCoro::Task<Pagination<Record>> search(const QString& keyword, int page = 1) requires Family::searchable
    {
        return unpack(get(QString::fromLatin1(Family::path) + QStringLiteral("/search/") + pathSegment(keyword),
                          {{QStringLiteral("page"), QString::number(page)},
                              {QStringLiteral("limit"), QString::number(PageSize::whole)}}),
            pageOfAtMost<Record>(PageSize::whole));
    }

    QCoro::Task<void> destroy(const Key& key)
    {
        return unpack(del(recordPath(key)), [](const Reply&) {});
    }

protected:
    static QString recordPath(const Key& key)
    {
        return QString::fromLatin1(Family::path) + QLatin1Char('/') + pathSegment(key);
    }

    static Record readRecord(const Reply& reply)
    {
        if constexpr (Family::withBooks)
            return recordWithBooksReply<Record>(reply);
        else
            return recordReply<Record>(reply);
    }

    QCoro::Task<Record> createAt(const QString& path, RequestBody body)
    {
        return unpack(post(path, std::move(body)), &readRecord);
    }
    QCoro::Task<Record> create(RequestBody body)
    {
        return createAt(QString::fromLatin1(Family::path), std::move(body));
    }
    QCoro::Task<Record> update(Json body, const Key& key)
    {
        return unpack(put(recordPath(key), std::move(body)), &readRecord);
    }
};

// Families whose create and update bodies are the record's own JSON form.
template <class Family> class AdminRecordService : public AdminCollection<Family> {
public:
    using Record = typename Family::Record;
    using Key = typename Family::Key;
    using AdminCollection<Family>::AdminCollection;

    QCoro::Task<Record> create(const Record& record) { return AdminCollection<Family>::create(record.toJson()); }
    QCoro::Task<Record> update(const Record& record, const Key& key)
    {
        return AdminCollection<Family>::update(record.toJson(), key);
    }
};
