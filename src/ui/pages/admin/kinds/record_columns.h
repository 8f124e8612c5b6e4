#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/page_sizes.h"
#include "ui/pages/admin/list/admin_list_definition.h"

#include <QVariant>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

// The typed columns of an administration kind and the list requests written once
// over its service family (see admin_kind.h).

// A record the rows cannot show fails the whole load, like a failed request.
[[noreturn]] inline void unusableRecord(const char* why)
{
    throw std::runtime_error(why);
}

// A column of one kind of record: how the table shows it, and how a record fills its
// cell. The column's field key is written once, here; the row of a record is made
// from the same list, so no cell can be missing or under another key.
template <class Record> struct RecordColumn {
    DatatableColumn shown;
    std::function<QVariant(const Record&)> cell;
};

template <class Record> using RecordColumns = QList<RecordColumn<Record>>;

template <class Record>
RecordColumn<Record> recordColumn(
    const char* title, const QString& key, ColumnType type, int width, std::function<QVariant(const Record&)> cell)
{
    return {{.title = QString::fromLatin1(title), .field = key, .type = type, .width = width}, std::move(cell)};
}

template <class Record> RecordColumn<Record> idColumn()
{
    return recordColumn<Record>("ID", AdminField::id, ColumnType::Number, 70,
        [](const Record& r) { return r.id ? QVariant(*r.id) : QVariant(); });
}

// The text of an optional field, empty when absent.
inline QVariant textCell(const std::optional<QString>& text)
{
    return QVariant(text.value_or(QString()));
}

// The rows of a family's records: each holds its record, the record's key (the
// family's key field) and the cells of the typed columns.
template <class Family>
QList<DatatableRow> rowsOf(
    const RecordColumns<typename Family::Record>& columns, const std::vector<typename Family::Record>& records)
{
    using Record = typename Family::Record;
    QList<DatatableRow> rows;
    rows.reserve(qsizetype(records.size()));
    for (const Record& record : records) {
        DatatableRow row;
        for (const RecordColumn<Record>& column : columns)
            row.setCell(column.shown.field, column.cell(record));
        if (const auto& key = record.*Family::keyField)
            row.setKey(QVariant::fromValue(*key));
        row.setRecord(record);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The list page's requests of a family, each a free coroutine (its arguments live in
// its own frame, whatever happens to the page that started it).
namespace ListRequests {

template <class Family>
QCoro::Task<DatatableResponse> page(
    RecordColumns<typename Family::Record> columns, ServiceSettings settings, int number)
{
    auto pending = AdminCollection<Family>(std::move(settings)).fetch(PageSize::list, number);
    const auto reply = co_await std::move(pending);
    co_return DatatableResponse{rowsOf<Family>(columns, reply.records), reply.currentPage == reply.totalPage};
}

// The family's own search, or the catalogue's (`CatalogueSearch`) for a family the
// service does not search itself.
template <class Family, class CatalogueSearch>
QCoro::Task<DatatableResponse> search(
    RecordColumns<typename Family::Record> columns, ServiceSettings settings, QString keyword, int number)
{
    if constexpr (Family::searchable) {
        auto pending = AdminCollection<Family>(std::move(settings)).search(keyword, number);
        const auto reply = co_await std::move(pending);
        co_return DatatableResponse{rowsOf<Family>(columns, reply.records), reply.currentPage >= reply.totalPage};
    } else {
        auto pending = CatalogueSearch(std::move(settings)).search(keyword, number, PageSize::whole);
        const auto reply = co_await std::move(pending);
        co_return DatatableResponse{rowsOf<Family>(columns, reply.records), reply.currentPage >= reply.totalPage};
    }
}

// Every row of the list or of a search, a page of PageSize::whole at a time.
template <class Family, class CatalogueSearch>
QCoro::Task<RowsPage> everyRow(
    RecordColumns<typename Family::Record> columns, ServiceSettings settings, QString keyword, int number)
{
    Pagination<typename Family::Record> reply;
    if (keyword.isEmpty()) {
        auto pending = AdminCollection<Family>(std::move(settings)).fetch(PageSize::whole, number);
        reply = co_await std::move(pending);
    } else if constexpr (Family::searchable) {
        auto pending = AdminCollection<Family>(std::move(settings)).search(keyword, number);
        reply = co_await std::move(pending);
    } else if constexpr (!std::is_void_v<CatalogueSearch>) {
        auto pending = CatalogueSearch(std::move(settings)).search(keyword, number, PageSize::whole);
        reply = co_await std::move(pending);
    } else {
        // A list without a search has no keyword to narrow by.
        auto pending = AdminCollection<Family>(std::move(settings)).fetch(PageSize::whole, number);
        reply = co_await std::move(pending);
    }
    co_return RowsPage{rowsOf<Family>(columns, reply.records), reply.totalPage, reply.totalRecords};
}

template <class Family> QCoro::Task<void> destroy(ServiceSettings settings, QVariant key)
{
    if constexpr (std::is_same_v<typename Family::Key, int>) {
        bool ok = false;
        const int id = key.toInt(&ok);
        if (!ok)
            unusableRecord("The record has no id.");
        auto pending = AdminCollection<Family>(std::move(settings)).destroy(id);
        co_await std::move(pending);
    } else {
        auto pending = AdminCollection<Family>(std::move(settings)).destroy(key.toString());
        co_await std::move(pending);
    }
}

}  // namespace ListRequests

// Fills a list definition's columns and requests from the family and its typed columns.
template <class Family, class CatalogueSearch = void>
AdminListDefinition listOf(AdminListDefinition list, RecordColumns<typename Family::Record> columns)
{
    for (const RecordColumn<typename Family::Record>& column : columns)
        list.columns.append(column.shown);
    list.records = &typeid(typename Family::Record);
    list.fetch = [columns](ServiceSettings settings, int number) {
        return ListRequests::page<Family>(columns, std::move(settings), number);
    };
    if constexpr (Family::searchable || !std::is_void_v<CatalogueSearch>)
        list.search = [columns](ServiceSettings settings, QString keyword, int number) {
            return ListRequests::search<Family, CatalogueSearch>(
                columns, std::move(settings), std::move(keyword), number);
        };
    list.everyRow = [columns](ServiceSettings settings, QString keyword, int number) {
        return ListRequests::everyRow<Family, CatalogueSearch>(
            columns, std::move(settings), std::move(keyword), number);
    };
    list.destroy = [](ServiceSettings settings, QVariant key) {
        return ListRequests::destroy<Family>(std::move(settings), std::move(key));
    };
    return list;
}
