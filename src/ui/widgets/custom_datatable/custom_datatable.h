#pragma once

// The program's one table: a read-only grid that fills itself page by page.
//
// Usage (a screen with its own fetch operation):
//
//     m_table = new CustomDatatable(
//         {.onReady = [this](DatatableHandle handle) { m_handle = handle; },
//          .fetch = [this](DatatableRequest) { return fetchPage(); },  // QCoro::Task<DatatableResponse>
//          .columns = {{.title = u"ID"_s, .field = u"id"_s, .type = ColumnType::Number, .width = 70},
//                      {.title = u"Title"_s, .field = u"title"_s},
//                      {.title = u"Slug"_s, .field = u"slug"_s, .hidden = true},
//                      {.title = u"Action"_s, .field = u"action"_s, .type = ColumnType::Select,
//                       .options = {u"Edit"_s, u"Delete"_s},
//                       .renderer = [this](const DatatableCellContext& cell) {
//                           return QList<DatatableButton>{
//                               {[this, at = cell.rowPosition] { edit(at); }, u"Edit"_s, ButtonType::EDIT},
//                               {{}, u"Delete"_s, ButtonType::DELETE}};  // no action: disabled
//                       }}}},
//         this);
//
// The fetch operation completes with rows and whether that was the last page, or
// throws (any std::exception; its what() is shown in the table with "Try again").
// The table calls it once right after it is first shown, then each time the rows are
// scrolled to their very end (or still fit the view after a page came in), never while
// a call is running and never after a reply said it was the last page (DatatablePager
// keeps that memory; the table is its view).
// Rows are DatatableRow values: field key → cell value, hidden columns included (a
// hidden column is not a column of the view: its cells are only read back), and the
// record and key a screen gave the row.
// Columns fill the view's width: a column with a renderer is as wide as its buttons
// need (the renderer is asked once with an empty cell context, rowPosition -1, and
// must give every button a row may carry), a number or date column as its texts; the
// text columns share the rest in proportion to their widths, each as wide as its
// longest text (up to textColumnCap) while that fits, none narrower than its title or
// the minimum. When even those least widths leave no room for the buttons' labels, the
// row buttons are drawn compact (their icons, the label as tooltip); only when the view
// is too narrow for that too does it scroll sideways. Once the user drags a column
// edge, the widths are left as the user set them.
// The ready action gets the handle at once, inside the constructor; the handle is the
// one way to change the rows.
// A fetch operation that is a lambda coroutine may use its captures throughout: the
// table keeps the operation alive until the call ends. It should not use the screen
// after its wait (the screen may have gone): a screen that counts pages counts them
// on the pager's pageArrived, which comes only while table and screen are there.

#include "ui/widgets/custom_datatable/datatable_button.h"
#include "ui/widgets/custom_datatable/datatable_column.h"
#include "ui/widgets/custom_datatable/datatable_handle.h"
#include "ui/widgets/custom_datatable/datatable_pager.h"
#include "ui/widgets/custom_datatable/datatable_row.h"

#include <QWidget>
#include <functional>
#include <vector>

class DatatableDelegate;
class DatatableFailureStrip;
class DatatableHeader;
class DatatableLoadingCover;
class DatatableRows;
class QLabel;
class QPushButton;
class QTableView;

class CustomDatatable : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 45;
    static constexpr int iconSize = 18;
    static constexpr int bottomGap = 10;  // kept free below the table
    static constexpr int textColumnCap = 320;  // a text column asks for its texts' width up to this
    static constexpr const char* noRowsText = "No rows to show.";
    static constexpr const char* noFilterMatchText = "None of the rows loaded so far match the filter.";

    struct Options {
        std::function<void(DatatableHandle)> onReady = {};
        DatatableFetch fetch = {};
        QList<DatatableColumn> columns = {};
        QString name = {};  // what the rows are ("Books"), as screen readers name the table
    };

    explicit CustomDatatable(Options options, QWidget* parent = nullptr);
    ~CustomDatatable() override;

    DatatableHandle handle() const;
    DatatablePager* pager() const { return m_pager; }
    const QList<DatatableColumn>& columns() const { return m_columns; }
    int rowCount() const;  // rows shown

    // A call of the table's own or the screen's loading indication is running.
    bool isLoadingShown() const;
    // The failure shown under the rows while it stands; empty otherwise.
    QString failureText() const;
    // What "Try again" does: repeats the call that failed.
    void tryAgain();
    // Starts over as when first shown: the rows and any failure go, a call still
    // running is dropped, the last-page memory is forgotten and the first page is asked
    // for. (A screen that counts pages sets its counter back first.)
    void reload();
    // Shows the failure of a request the screen made itself (a search, a reload) under
    // the rows; "Try again" then runs `retry` instead of the table's own call.
    void showRequestFailure(const QString& message, std::function<void()> retry);
    // What the table says while it holds no rows (a screen's search that found nothing);
    // empty gives back the table's own words.
    void setEmptyText(const QString& text);
    // The words shown over the empty table now; empty while rows show, loading runs
    // or a failure stands.
    QString emptyStateText() const;

    QTableView* view() const { return m_view; }
    DatatableHeader* header() const { return m_header; }
    QPushButton* tryAgainButton() const;
    QWidget* loadingCover() const;
    QLabel* emptyLabel() const { return m_empty; }
    // Where a row button is, in the view's viewport; empty when there is none.
    QRect buttonRect(int shownRow, const QString& field, int buttonIndex) const;
    // The least width of a shown column: a column of row buttons needs its buttons side
    // by side, in the given form; any other column its title, and never less than the
    // column minimum.
    int columnMinimum(int column, ButtonForm form = ButtonForm::Labelled) const;
    // How the row buttons are drawn now: labelled while the columns fit, else compact.
    ButtonForm buttonForm() const;
    // The width the longest text of a column's held rows needs (0 for none).
    int contentWidth(int column) const;
    // Sets the column widths for the view's width and the texts held (see fitColumns()).
    void fitColumns();
    // Space, Enter or the menu key on a cell of row buttons opens them as a menu, so the
    // keyboard reaches them; false for a cell without buttons.
    bool openButtonMenu(const QModelIndex& shownIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onScrolled(int value);
    void onHeaderClicked(int column);
    void updateLoading();
    void updateEmptyState();
    bool rowsFitInView() const;
    void measureRows(int first, int last);

    QList<DatatableColumn> m_columns;
    DatatableRows* m_rows;
    DatatablePager* m_pager;
    DatatableDelegate* m_delegate;
    QWidget* m_frame;
    QTableView* m_view;
    DatatableHeader* m_header;
    DatatableFailureStrip* m_failure;
    DatatableLoadingCover* m_loading;
    QWidget* m_corners;
    QLabel* m_empty;
    QString m_emptyText;

    std::vector<int> m_contentWidths;  // per column: the widest text of the rows held so far
    bool m_started = false;
    bool m_fittingColumns = false;  // the table itself is resizing sections
    bool m_userSizedColumns = false;  // the user dragged a column edge: widths stay theirs
    int m_lastScrollValue = 0;
};
