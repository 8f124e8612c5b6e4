#pragma once

#include "core/helper/call_guard.h"
#include "core/service/service_settings.h"
#include "ui/context/desk_screen.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/list/admin_list_definition.h"

struct AdminKind;

#include <QCoroTask>
#include <QPointer>
#include <memory>

class CustomDatatable;
class ListToolRow;
class QLineEdit;
class QPushButton;

// The list page of one administration kind (its row's list definition): a search box, the add button and the data table
// with Edit and Delete (and for lends Return) on every row.
//
// The table loads page after page through the page counter. Typing three or more
// characters searches, clearing the box reloads page 1. While a search is shown,
// scrolling to the end asks for the next page of its matches (not of the whole list),
// until the service says it gave the last. Delete asks first and removes
// the row at once; Return reloads at once. Neither waits for the service, but a
// refusal is shown in a failure card and the table is reloaded, so it never keeps
// showing what the service did not do. A reload repeats what the table shows: the
// search in the box, or page 1. A failed load or search shows in the table's
// failure row, whose "Try again" repeats it.
class AdminListPage : public AdminInnerScreen, public DeskScreen {
    Q_OBJECT
public:
    AdminListPage(const AppContext& context, const AdminKind& kind, QWidget* parent = nullptr);

    const AdminKind& kind() const { return m_kind; }
    const AdminListDefinition& definition() const { return m_definition; }
    CustomDatatable* table() const { return m_table; }
    QLineEdit* searchBox() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    // The search box and the actions above the table; where room is short some of the
    // actions are in its "More" menu instead of beside the search.
    ListToolRow* toolRow() const { return m_tools; }
    // Books; offered (shown, or in the "More" menu) where the library has copies.
    QPushButton* printLabelsButton() const { return m_printLabels; }
    ListOutputBar* outputBar() const { return m_output; }
    // Books and users; offered for an administrator where the library takes imports.
    QPushButton* importButton() const { return m_import; }
    // The import window this page opened, while it is open.
    ImportWindow* importWindow() const { return m_importWindow; }
    void openImport();
    // The list as shown, for exporting and printing it whole: the search shown (not
    // the box's 1 or 2 letters), the columns shown and the filter row.
    ListSource listSource() const;
    int pageCounter() const { return m_pageCounter; }

    // The row buttons' actions, for the row shown at `position`.
    void editRow(int position);
    void askDelete(int position);
    void askReturn(int position);
    void returnLend(const DatatableRow& row);

    bool focusSearch() override;
    // The search shown, again; else the list from its first page with the table's
    // endless scrolling started over.
    bool reload() override;

private:
    QList<DatatableColumn> columns();
    CustomDatatable* makeTable();
    // The circulation columns appear when the library's answer brings them.
    void followCapabilities();
    // The actions that depend on what the library offers follow each answer: "Print
    // labels…" where it has copies, "Import CSV…" where it takes imports and the
    // signed-in person is an administrator.
    void followOffers();
    std::optional<ListOutputBar::Narrowed> narrowedOutput();
    // The table's next page: of the whole list, or of the search shown.
    QCoro::Task<DatatableResponse> nextPage();
    QList<DatatableButton> rowButtons(const DatatableCellContext& cell);
    void searchChanged(const QString& text);
    void runSearch(const QString& keyword);
    void runEmpty();
    // Gives the pager back the whole list's last-page memory.
    void leaveMatches();
    void reloadFirstPage();
    void deleteRow(const DatatableRow& row);
    void sendDelete(const QVariant& key);
    void sendReturn(int id, const QString& done);
    void sendReopen(int id);
    void showFailureCard(const QString& message);
    // The service refused a delete or a return: say so and show what it really holds.
    void showRefusal(const QString& message);

    const AdminKind& m_kind;
    const AdminListDefinition& m_definition;
    ServiceSettings m_settings;
    CustomDatatable* m_table;
    DatatableHandle m_handle;
    QLineEdit* m_search;
    ListToolRow* m_tools;
    QPushButton* m_add;
    QPushButton* m_printLabels = nullptr;
    QPushButton* m_import = nullptr;
    QPointer<ImportWindow> m_importWindow;
    bool m_signedInAdmin = false;
    CallGuard m_account;
    ListOutputBar* m_output;
    int m_pageCounter = 1;
    // Searches and reloads are not coordinated with each other: only the newest one
    // may fill the table, whatever order their replies come in.
    CallGuard m_replacing;
    // Deletes and returns: each refusal is shown.
    CallGuard m_changes;
    // The words of the search the table shows; empty while it shows the pages.
    QString m_shownSearch;
    // The next page of the shown search's matches, and whether the last one came; the
    // flag is shared with the request asking for a page, which outlives nothing else.
    int m_searchPage = 2;
    std::shared_ptr<bool> m_searchEnded = std::make_shared<bool>(true);
    // While a search is shown: whether the whole list had reached its last page.
    bool m_listEnded = false;
    bool m_pagingMatches = false;  // the pager pages a search's matches
    bool m_showsCirculation = false;  // the table has the circulation columns
};
