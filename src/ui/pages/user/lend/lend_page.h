#pragma once

#include "core/service/service_settings.h"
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

    explicit LendPage(const AppContext& context, QWidget* parent = nullptr);

    // The columns: ID, Book, Start Date, Finish Date, Returned, and Due (late or due
    // soon, as of `today`, the desk's date when the row was made).
    static QList<DatatableColumn> columns();
    // One lend as a row; throws when the lend has no book to name.
    static DatatableRow rowOf(const Lend& lend, QDate today);

    // The lends again from the first page.
    bool reload() override;

    CustomDatatable* table() const { return m_table; }
    ListOutputBar* outputBar() const { return m_output; }
    // Every lend of the reader, with the columns shown, for exporting and printing.
    ListSource listSource() const;
    int pageCounter() const { return m_pageCounter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();

    ServiceSettings m_settings;
    int m_pageCounter = 1;  // the next page to ask for
    DatatableHandle m_handle;
    QWidget* m_column;
    QLabel* m_heading;
    CustomDatatable* m_table;
    ListOutputBar* m_output;
};
