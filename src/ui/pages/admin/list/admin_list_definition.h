#pragma once

#include "core/service/service_settings.h"
#include "routes/route_table.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// Everything that tells one administration list page from another. The six pages are
// one page class over one of these definitions each (see adminListDefinition()).
struct AdminListDefinition {
    Screen screen;  // also the page's object name
    QString title;  // of the header
    QString addLabel;
    QString childPath;  // "/books": add opens "/admin/books/create", edit "/admin/books/<key>"
    QString keyField;  // the cell that names a record for edit and delete
    QString nameField;  // the cell that names a record in the delete question
    QString deleteSuffix;  // after the name in "Do you want to delete <name><suffix>"
    bool returnsLends = false;  // rows carry a "Return" button
    QList<DatatableColumn> columns;  // the data columns; the page adds "Action", as wide as its buttons

    // The requests, each made with a wrapper of its own; each fails with the user message.
    std::function<QCoro::Task<DatatableResponse>(ServiceSettings, int page)> fetch;
    std::function<QCoro::Task<QList<DatatableRow>>(ServiceSettings, QString keyword)> search;
    std::function<QCoro::Task<void>(ServiceSettings, QVariant key)> destroy;
};

inline constexpr int listPageSize = 20;
inline constexpr int listSearchSize = 1000;

// The definition of a list screen; null for a screen that is no administration list.
const AdminListDefinition* adminListDefinition(Screen screen);
