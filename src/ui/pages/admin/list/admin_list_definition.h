#pragma once

#include "core/csv/import_rows.h"
#include "core/service/service_settings.h"
#include "ui/list_output/list_source.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/support/material_icons.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <typeinfo>

// The field keys of the administration rows, for the pages that read cells back.
namespace AdminField {
inline const QString id = QStringLiteral("id");
inline const QString title = QStringLiteral("title");
inline const QString slug = QStringLiteral("slug");
inline const QString name = QStringLiteral("name");
inline const QString email = QStringLiteral("email");
inline const QString role = QStringLiteral("role");
inline const QString card = QStringLiteral("card");
inline const QString publishedAt = QStringLiteral("published_at");
inline const QString isbn = QStringLiteral("isbn");
inline const QString returned = QStringLiteral("returned");
inline const QString finishDate = QStringLiteral("finish_date");
inline const QString state = QStringLiteral("state");
inline const QString placedAt = QStringLiteral("placed_at");
inline const QString kind = QStringLiteral("kind");
inline const QString sentAt = QStringLiteral("sent_at");
inline const QString via = QStringLiteral("via");
// The texts of the returned cell (what is shown; the Return button reads the record).
inline const QString yes = QStringLiteral("Yes");
inline const QString no = QStringLiteral("No");
}  // namespace AdminField

// What tells one administration list page from another: part of its kind's row
// (admin_kind.h). The pages are one page class over one of these each.
struct AdminListDefinition {
    QString title;  // of the header
    QString addLabel;
    // Edit and delete name a record by its row's key (DatatableRow::key).
    QString nameField;  // the cell that names a record in the delete question (an AdminField)
    QString deleteSuffix;  // after the name in "Do you want to delete <name><suffix>"
    // What the row button that removes a record says, and the verb of its question
    // ("Cancel": "Do you want to cancel <name><suffix>"); no button when empty.
    QString deleteLabel = QStringLiteral("Delete");
    QString deleteVerb = QStringLiteral("delete");
    char16_t deleteIcon = MaterialIcon::deleteBin;  // the button's icon where it is drawn compact
    // Lists of what the library records by itself (holds, notices) have no Add, no Edit.
    bool editable = true;
    // Whether the row's record can still be removed (a hold that ended cannot be
    // cancelled); every row can when this is empty.
    std::function<bool(const DatatableRow&)> isRemovable = {};
    // Lends: rows carry a "Return" button, enabled unless this says, from the row's
    // record, that the lend came back.
    std::function<bool(const DatatableRow&)> isReturned = {};
    bool returnsLends() const { return bool(isReturned); }
    // Lends: the overdue list, made from the list as shown, offered beside it for
    // exporting and printing.
    std::function<ListSource(const ListSource& shown)> narrowedList = {};
    QString narrowedLabel = {};  // "Overdue lends"
    QString narrowedFileStem = {};
    // The data columns, made from the family's typed columns (each pairs a column with the
    // record's cell); the page adds "Action", as wide as its buttons.
    QList<DatatableColumn> columns;
    // The type of the records the rows show (a Book, a Lend), set with the columns:
    // what tells another screen which kind lists a record.
    const std::type_info* records = nullptr;
    // Fields of columns shown only by a library that offers circulation (a user's card):
    // a library without it shows its list exactly as before.
    QStringList circulationFields = {};
    // Books: a "Print labels…" button beside the add button (where the library has copies)
    // opens the window that picks the copies of many books at once.
    bool printsLabels = false;
    // Books and users: an "Import CSV…" button beside the export (for an administrator,
    // where the library takes imports) opens the import window for this kind of rows.
    std::optional<ImportRows::Kind> imports = std::nullopt;

    // The requests, each made with a wrapper of its own; each fails with the user message.
    std::function<QCoro::Task<DatatableResponse>(ServiceSettings, int page)> fetch;
    // Page `page` of the matches (PageSize::whole to a page) and whether it is the last;
    // empty for a list without a search (no search box).
    std::function<QCoro::Task<DatatableResponse>(ServiceSettings, QString keyword, int page)> search;
    std::function<QCoro::Task<void>(ServiceSettings, QVariant key)> destroy;
    // Page `page` of every row the list matches (the whole list for an empty keyword),
    // PageSize::whole to a page: for exporting or printing the list whole.
    std::function<QCoro::Task<RowsPage>(ServiceSettings, QString keyword, int page)> everyRow;
};
