#pragma once

#include "core/helper/call_guard.h"
#include "core/service/service_settings.h"
#include "models/hold.h"
#include "models/records.h"
#include "ui/context/desk_screen.h"
#include "ui/list_output/list_source.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"

#include <QWidget>

class AppContext;
class ListOutputBar;
class QLabel;

// "/lend": the signed-in reader's own lends in one endlessly scrolling table, page by
// page from the service.
class LendPage : public QWidget, public DeskScreen {
    Q_OBJECT
public:
    static constexpr int contentWidth = 900;  // before scaling to the window's size class
    static constexpr int headingGap = 20;
    // The least height of each table: its header, filter row and about three rows.
    static constexpr int tableLeast = 240;

    explicit LendPage(const AppContext& context, QWidget* parent = nullptr);

    // The columns: ID, Book, Start Date, Finish Date, Returned, and Due (late or due
    // soon, as of `today`, the desk's date when the row was made).
    static QList<DatatableColumn> columns();
    // One lend as a row; throws when the lend has no book to name.
    static DatatableRow rowOf(const Lend& lend, QDate today);
    // One of the reader's holds as a row: Book, State (in words), Keep until.
    static DatatableRow holdRowOf(const Hold& hold);

    // The lends again from the first page.
    bool reload() override;

    CustomDatatable* table() const { return m_table; }
    // The reader's holds, below the lends, while the library offers holds (else null).
    CustomDatatable* holdsTable() const { return m_holdsTable; }
    // "Renew" of the lend row shown at `position`, and "Cancel" of a hold row (which
    // asks first: a place in the queue given up is not had back).
    void renewRow(int position);
    void cancelHoldRow(int position);
    ListOutputBar* outputBar() const { return m_output; }
    // Every lend of the reader, with the columns shown, for exporting and printing.
    ListSource listSource() const;
    int pageCounter() const { return m_pageCounter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();
    // The lends' table, with "Renew" on open lends when the library offers holds and
    // renewals; made again (with the holds below it) once the library says it does.
    void makeTables();
    void cancelHold(int id);
    void showFailure(const QString& message);

    ServiceSettings m_settings;
    int m_pageCounter = 1;  // the next page to ask for
    const AppContext& m_context;
    DatatableHandle m_handle;
    DatatableHandle m_holdsHandle;
    QWidget* m_column;
    QLabel* m_heading;
    CustomDatatable* m_table = nullptr;
    bool m_withHolds = false;
    int m_holdsPage = 1;
    QLabel* m_holdsHeading = nullptr;
    CustomDatatable* m_holdsTable = nullptr;
    CallGuard m_changes;
    ListOutputBar* m_output;
};
