/*
 * Runs the list screen of an administration kind: a row of tools above a paged table, with the
 * requests taken from the kind's definition. The table asks nextPage() for its pages, which come
 * from the whole list or, while m_shownSearch holds a keyword, from that search's matches, with a
 * page counter for each. The first page of a search or of a cleared box is fetched by this class
 * itself through m_replacing, whose pending reply can be dropped. Deletes and returns go through
 * m_changes, and one that is refused shows a message and loads the rows again.
 */
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/context/desk_screen.h"

#include "core/helper/search_text.h"
#include "core/repositories/admin_lend_service.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/context/account_session.h"
#include "ui/context/app_context.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/books/label_copies_window.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/pages/admin/list/list_tool_row.h"
#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/undo_snackbar.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/support/responsive.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace shell = Theme::adminShell;

namespace {

// A failure that comes without a text still has to tell the user something.
QString orGeneric(const QString& failure)
{
    return failure.isEmpty() ? QStringLiteral("The request failed.") : failure;
}

// The editor arrives without a parent; the frame becomes its parent here and so owns it.
QWidget* makeSearchFrame(QLineEdit* editor, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("listSearch"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // Its look is the application sheet's "#listSearch" rule.
    frame->setFixedHeight(shell::listControlHeight);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(Theme::space::medium, 0, Theme::space::medium, 0);
    row->setSpacing(Theme::space::small);
    row->addWidget(
        new IconLabel(MaterialIcon::search, shell::listIconSize, Theme::color::of(Theme::color::fieldIcon), frame));
    editor->setParent(frame);
    row->addWidget(editor, 1);
    return frame;
}

}  // namespace

AdminListPage::AdminListPage(const AppContext& context, const AdminKind& kind, QWidget* parent)
    : AdminInnerScreen(context, kind.list.title, parent)
    , m_kind(kind)
    , m_definition(kind.list)
    , m_settings(context.holders().settings())
{
    setObjectName(kind.routes.listName);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchBox"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setToolTip(DeskKeys::tip(QStringLiteral("Search"), DeskKeys::search()));
    connect(m_search, &QLineEdit::textChanged, this, &AdminListPage::searchChanged);

    m_add = new QPushButton(m_definition.addLabel, this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedHeight(shell::listControlHeight);
    Theme::style::setRole(*m_add, Theme::style::Role::primaryCompact);
    connect(m_add, &QPushButton::clicked, this,
        [this] { this->context().router().navigateTo(m_kind.listPath() + QStringLiteral("/create")); });

    // The source is a function, not a finished list: the search and the columns change later, and
    // listSource() reads m_table, which is only made further down. It must not be called before
    // that.
    m_output = new ListOutputBar({.source = [this] { return listSource(); },
                                     .settings = m_settings,
                                     .messages = &context.messages(),
                                     .fileStem = kind.routes.path,
                                     .narrowed = narrowedOutput()},
        this);

    // What is used least goes into the row's "More" menu first, where room is short.
    enum FoldRank { importFirst, labelsNext, printThen, exportLast };
    m_tools = new ListToolRow(this);
    QWidget* searchFrame = makeSearchFrame(m_search, this);
    // A list without a search keeps its box, only hidden, because the tab order below and
    // focusSearch() still use m_search.
    if (m_definition.search) {
        m_tools->addSearch(searchFrame);
    } else {
        searchFrame->hide();
        m_tools->addStretch();
    }
    m_tools->addWidget(m_output);
    m_tools->addFoldableInside(m_output->exportButton(), exportLast);
    m_tools->addFoldableInside(m_output->printButton(), printThen);
    if (m_definition.imports) {
        m_import = new QPushButton(QStringLiteral("Import CSV…"), this);
        m_import->setObjectName(QStringLiteral("importButton"));
        m_import->setToolTip(QStringLiteral("Adds the rows of a CSV file to the library, after a dry run if you like"));
        m_import->setCursor(Qt::PointingHandCursor);
        m_import->setFixedHeight(shell::listControlHeight);
        Theme::style::setRole(*m_import, Theme::style::Role::neutral);
        connect(m_import, &QPushButton::clicked, this, &AdminListPage::openImport);
        m_tools->addFoldable(m_import, importFirst);
    }
    if (m_definition.printsLabels) {
        m_printLabels = new QPushButton(QStringLiteral("Print labels…"), this);
        m_printLabels->setObjectName(QStringLiteral("printLabelsButton"));
        m_printLabels->setToolTip(QStringLiteral("Labels for the copies of many books at once"));
        m_printLabels->setCursor(Qt::PointingHandCursor);
        m_printLabels->setFixedHeight(shell::listControlHeight);
        Theme::style::setRole(*m_printLabels, Theme::style::Role::neutral);
        // The window starts from the text in the box, whether or not that text has started a
        // search.
        connect(m_printLabels, &QPushButton::clicked, this, [this] {
            auto* labels = new LabelCopiesWindow(m_settings, window());
            labels->setSearchText(m_search->text());
            labels->show();
        });
        m_tools->addFoldable(m_printLabels, labelsNext);
    }
    m_tools->addEnd(m_add);
    m_add->setVisible(m_definition.editable);
    body()->addWidget(m_tools);
    // The search box is seen before the add button (it joined the window after it).
    QWidget* previous = m_search;
    for (QWidget* next :
        {static_cast<QWidget*>(m_output->exportButton()), static_cast<QWidget*>(m_output->printButton()),
            static_cast<QWidget*>(m_import), static_cast<QWidget*>(m_printLabels),
            static_cast<QWidget*>(m_tools->moreButton()), static_cast<QWidget*>(m_add)}) {
        // The import and label buttons exist only where the definition asks for them. A missing
        // one is skipped, and the chain goes on from the last widget that is there.
        if (next) {
            QWidget::setTabOrder(previous, next);
            previous = next;
        }
    }

    // The table has to exist before followCapabilities(), whose handler takes it out of the layout
    // and puts another in its place.
    m_table = makeTable();
    body()->addWidget(m_table, 1);
    followCapabilities();
    followOffers();
}

// Offers the label and import buttons by what the library supports. Labels need circulation; an
// import needs both import support and a signed-in administrator. Those two answers arrive
// separately, so refresh() runs after either one and combines it with what is known of the other.
void AdminListPage::followOffers()
{
    if (!m_import && !m_printLabels)
        return;
    CapabilitiesCubit& offered = context().holders().get<CapabilitiesCubit>();
    // Every answer counts, the first or a later one, whenever it comes.
    const auto refresh = [this, &offered] {
        const LibraryCapabilities now = offered.offered();
        if (m_printLabels)
            m_tools->setOffered(m_printLabels, now.hasCirculation());
        if (m_import)
            m_tools->setOffered(m_import, m_signedInAdmin && now.hasImports());
    };
    refresh();
    connect(&offered, &CubitBase::stateChanged, this, refresh);
    // Reading the account is needed for the import button alone. If it fails, m_signedInAdmin
    // stays as it was and no message is shown.
    if (m_import)
        m_account.run(
            this, context().account().storedUser(),
            [this, refresh](const std::optional<User>& user) {
                m_signedInAdmin = user && user->isAdmin();
                refresh();
            },
            [](const QString&) {});
    // Asked for after the handler is connected, so that the answer reaches it.
    offered.ensureKnown();
}

void AdminListPage::openImport()
{
    if (!m_definition.imports)
        return;
    // An import window made earlier is shown again, not made twice. It is a child of the top-level
    // window, so it can outlive this page; its callback therefore holds a QPointer and does
    // nothing once the page is gone.
    if (!m_importWindow) {
        m_importWindow = new ImportWindow({.kind = *m_definition.imports,
                                              .settings = m_settings,
                                              .afterImport =
                                                  [page = QPointer(this)] {
                                                      if (page)
                                                          page->reload();
                                                  }},
            window());
    }
    m_importWindow->show();
    m_importWindow->raise();
    m_importWindow->activateWindow();
}

// Makes a table wired to this page, at first and again when the columns change. The handle it
// reports replaces m_handle, so later row changes go to the new table.
CustomDatatable* AdminListPage::makeTable()
{
    auto* table = new CustomDatatable({.onReady = [this](DatatableHandle handle) { m_handle = handle; },
                                          .fetch = [this](DatatableRequest) { return nextPage(); },
                                          .columns = columns(),
                                          .name = m_definition.title},
        this);
    // Only a page that came in counts: after a failure the same page is asked again.
    connect(table->pager(), &DatatablePager::pageArrived, this, [this] {
        // The counter of what is shown moves on: when page 1 of the whole list arrives, the next
        // request is for page 2, and m_searchPage is left alone.
        if (m_shownSearch.isEmpty())
            ++m_pageCounter;
        else
            ++m_searchPage;
    });
    return table;
}

void AdminListPage::followCapabilities()
{
    // With no columns that depend on circulation, an answer would change nothing in the table.
    if (m_definition.circulationFields.isEmpty())
        return;
    CapabilitiesCubit& offered = context().holders().get<CapabilitiesCubit>();
    m_showsCirculation = offered.hasCirculation();
    // A page made before the library said what it offers shows the columns of a library
    // without circulation; when the answer brings them, the table is made again with them.
    connect(&offered, &CubitBase::stateChanged, this, [this, &offered] {
        // Only the step from no circulation to circulation makes the table again. Once
        // m_showsCirculation is true, later states are ignored.
        if (m_showsCirculation || !offered.hasCirculation())
            return;
        m_showsCirculation = true;
        // A reply still on its way was meant for the old table and must not be written into the
        // new one.
        m_replacing.drop();
        CustomDatatable* old = m_table;
        // A page the old table is still waiting for must no longer move the counters, which start
        // again for the new one.
        old->pager()->disconnect(this);
        // The last-page state saved in m_listEnded came from the old pager, so the next search has
        // to save it afresh.
        m_pagingMatches = false;
        m_pageCounter = 1;
        m_table = makeTable();
        // replaceWidget() returns the old layout item, which the caller owns, hence the delete.
        // The old table itself is not part of it and is removed by deleteLater().
        delete body()->replaceWidget(old, m_table);
        old->hide();
        old->deleteLater();
        // The keyword outlives the old table, so its matches are asked for again to fill the new
        // one.
        if (!m_shownSearch.isEmpty())
            runSearch(m_shownSearch);
    });
    offered.ensureKnown();
}

namespace {

// A page of a search's matches for the table. It is never called the last page: the
// table's last-page memory belongs to the whole list, which clearing the box shows again.
QCoro::Task<DatatableResponse> matchesPage(QCoro::Task<DatatableResponse> asking, std::shared_ptr<bool> ended)
{
    // The flag is shared, not read from the page object: if a newer search has begun by the time
    // this reply comes, only the older search's flag is set, and the new one is not ended by
    // mistake.
    DatatableResponse page = co_await std::move(asking);
    *ended = page.isLastPage;
    page.isLastPage = false;
    co_return page;
}

QCoro::Task<DatatableResponse> noMoreMatches()
{
    co_return DatatableResponse{};
}

}  // namespace

// Gives the table its next page. For a search with three pages of matches, runSearch() brings page
// 1 and sets m_searchPage to 2; the calls here bring pages 2 and 3, the last of which sets
// *m_searchEnded, and the call after that gets an empty page. m_searchEnded is set whenever
// m_shownSearch is not empty, since runSearch() sets both.
QCoro::Task<DatatableResponse> AdminListPage::nextPage()
{
    if (m_shownSearch.isEmpty())
        return m_definition.fetch(m_settings, m_pageCounter);
    if (*m_searchEnded)
        return noMoreMatches();  // an empty page: the table stops asking
    return matchesPage(m_definition.search(m_settings, m_shownSearch, m_searchPage), m_searchEnded);
}

ListSource AdminListPage::listSource() const
{
    ListSource source{.title = m_definition.title, .search = m_shownSearch};
    takeShownColumns(*m_table, source);
    // The request function and the keyword are copied into the source, so an export under way
    // keeps its search when the box changes.
    source.page = [everyRow = m_definition.everyRow, keyword = m_shownSearch](
                      ServiceSettings settings, int page) { return everyRow(std::move(settings), keyword, page); };
    return source;
}

std::optional<ListOutputBar::Narrowed> AdminListPage::narrowedOutput()
{
    if (!m_definition.narrowedList)
        return std::nullopt;
    // Made from listSource() at each call, so the narrowed list follows the search shown at that
    // moment.
    return ListOutputBar::Narrowed{.label = m_definition.narrowedLabel,
        .fileStem = m_definition.narrowedFileStem,
        .source = [this] { return m_definition.narrowedList(listSource()); }};
}

QList<DatatableColumn> AdminListPage::columns()
{
    QList<DatatableColumn> all = m_definition.columns;
    if (!m_definition.editable && m_definition.deleteLabel.isEmpty())
        return all;  // nothing to do with a row
    // Only the copy loses these columns. The definition keeps them, so a table made after the
    // library offers circulation gets them back.
    if (!context().holders().get<CapabilitiesCubit>().hasCirculation())
        all.removeIf([this](const DatatableColumn& c) { return m_definition.circulationFields.contains(c.field); });
    all.append({.title = QStringLiteral("Action"),
        .field = QStringLiteral("action"),
        .type = ColumnType::Select,
        .options = m_definition.editable ? QStringList{QStringLiteral("Edit"), m_definition.deleteLabel}
                                         : QStringList{m_definition.deleteLabel},
        .renderer = [this](const DatatableCellContext& cell) { return rowButtons(cell); }});
    return all;
}

QList<DatatableButton> AdminListPage::rowButtons(const DatatableCellContext& cell)
{
    // The buttons run after the table has finished handling the press, since an action
    // may empty the table.
    const int at = cell.rowPosition;
    // Only the position is kept, and the action looks its row up when it runs. The timer is bound
    // to the page, so an action still waiting is dropped if the page is destroyed.
    const auto later = [this, at](void (AdminListPage::*action)(int)) {
        return [this, at, action] { QTimer::singleShot(0, this, [this, at, action] { (this->*action)(at); }); };
    };
    QList<DatatableButton> buttons;
    if (m_definition.returnsLends()) {
        // A lend that came back keeps its "Return" button but with an empty action; a row that
        // cannot be removed gets the same for its delete button.
        const bool returned = m_definition.isReturned(cell.row);
        buttons.append({returned ? std::function<void()>() : later(&AdminListPage::askReturn), QStringLiteral("Return"),
            ButtonType::DETAIL, MaterialIcon::assignmentReturn});
    }
    if (m_definition.editable)
        buttons.append({later(&AdminListPage::editRow), QStringLiteral("Edit"), ButtonType::EDIT, MaterialIcon::edit});
    if (!m_definition.deleteLabel.isEmpty()) {
        const bool removable = !m_definition.isRemovable || m_definition.isRemovable(cell.row);
        buttons.append({removable ? later(&AdminListPage::askDelete) : std::function<void()>(),
            m_definition.deleteLabel, ButtonType::DELETE, m_definition.deleteIcon});
    }
    return buttons;
}

void AdminListPage::searchChanged(const QString& text)
{
    if (!m_definition.search)
        return;
    // Text that is neither empty nor enough to start a search leaves the table and the shown
    // search as they are.
    if (text.isEmpty())
        runEmpty();
    else if (SearchText::startsSearch(text))
        runSearch(text);
}

void AdminListPage::runSearch(const QString& keyword)
{
    // Set before the reply comes, so an export, a reload or a table request made meanwhile already
    // goes by the new keyword.
    m_shownSearch = keyword;
    m_handle.showLoading();
    // Until its first page is in, the table asks for no page of this search.
    m_searchEnded = std::make_shared<bool>(true);
    auto searching = m_definition.search(m_settings, keyword, 1);
    m_replacing.run(
        this, std::move(searching),
        [this, keyword](const DatatableResponse& page) {
            // The pager's flag is the whole list's own only on the way in from that list. Going
            // from one search to another it has been overwritten, and saving it again would lose
            // the list's value.
            if (!m_pagingMatches) {
                m_listEnded = m_table->pager()->hasReachedLastPage();
                m_pagingMatches = true;
            }
            m_table->pager()->setReachedLastPage(false);  // the matches page on
            m_searchPage = 2;
            // A new flag, not a write to the old one, which a page request of the earlier search
            // may still hold.
            m_searchEnded = std::make_shared<bool>(page.isLastPage);
            m_table->setEmptyText(QStringLiteral("Nothing matches \u201C%1\u201D.").arg(keyword));
            // The old rows go only once the new ones are here, so they stay in view while the
            // search is running.
            m_handle.removeAllRows();
            m_handle.insertRows(0, page.rows);
            m_handle.hideLoading();
        },
        [this, keyword](const QString& failure) {
            m_handle.hideLoading();
            m_table->showRequestFailure(orGeneric(failure), [this, keyword] { runSearch(keyword); });
        });
}

// Gives the pager back the last-page state the whole list had before its matches were shown. When
// no matches are shown the pager still holds that state itself, and m_listEnded may be out of
// date, so it is not used.
void AdminListPage::leaveMatches()
{
    if (m_pagingMatches)
        m_table->pager()->setReachedLastPage(m_listEnded);
    m_pagingMatches = false;
}

// Returns to the whole list from its first page. Unlike a search, it empties the table at once,
// before the reply is in.
void AdminListPage::runEmpty()
{
    leaveMatches();
    m_shownSearch.clear();
    m_table->setEmptyText({});
    m_handle.removeAllRows();
    m_pageCounter = 1;
    m_handle.showLoading();
    auto loading = m_definition.fetch(m_settings, m_pageCounter);
    m_replacing.run(
        this, std::move(loading),
        [this](const DatatableResponse& page) {
            // This page was not asked for by the table, so pageArrived does not count it. The
            // counter goes from 1 to 2 here, or the table would fetch page 1 a second time.
            ++m_pageCounter;
            // The reply's last-page flag is not passed on: the table keeps what it knew.
            m_handle.insertRows(0, page.rows);
            m_handle.hideLoading();
        },
        [this](const QString& failure) {
            m_handle.hideLoading();
            m_table->showRequestFailure(orGeneric(failure), [this] { runEmpty(); });
        });
}

void AdminListPage::reloadFirstPage()
{
    // What the table shows is asked for again: the search the box started, or page 1.
    if (m_shownSearch.isEmpty())
        runEmpty();
    else
        runSearch(m_shownSearch);
}

bool AdminListPage::focusSearch()
{
    return focusField(m_search);
}

bool AdminListPage::reload()
{
    // Matches are asked for again by the page itself. Only the whole list goes through the table's
    // own reload, which calls nextPage().
    if (!m_shownSearch.isEmpty()) {
        runSearch(m_shownSearch);
        return true;
    }
    // A search or reload still on its way must not fill the table after this.
    m_replacing.drop();
    m_pagingMatches = false;  // the table forgets every last page itself
    // The dropped request would have hidden the loading sign in its callbacks, which no longer
    // run.
    m_handle.hideLoading();
    m_table->setEmptyText({});
    // Reset before the table reloads, because nextPage() reads the counter.
    m_pageCounter = 1;
    m_table->reload();
    return true;
}

void AdminListPage::editRow(int position)
{
    // The action runs a moment after the press, and by then the position may hold no row; nothing
    // happens in that case.
    const std::optional<DatatableRow> row = m_handle.rowAt(position);
    if (!row)
        return;
    // The key ends the address of the edit screen: key 12 leads to the list's path followed by
    // "/12".
    const QString key = row->key().toString();
    context().router().navigateTo(m_kind.listPath() + QLatin1Char('/') + key);
}

void AdminListPage::askDelete(int position)
{
    const std::optional<DatatableRow> row = m_handle.rowAt(position);
    if (!row)
        return;
    auto* dialog = new QuestionDialog(window(),
        {.width = qRound(Responsive(window()).scale(Theme::adminShell::dialogWidth)),
            .title = QStringLiteral("Are you sure?"),
            .description = QStringLiteral("Do you want to %1 ").arg(m_definition.deleteVerb)
                + row->cell(m_definition.nameField).toString() + m_definition.deleteSuffix,
            .confirm = true});
    // The dialog is a child of the window, not of this page, so it is tied to the page here and
    // goes when the page goes.
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    // The row is copied into the handler, since another row may stand at this position by the time
    // the user answers.
    connect(dialog, &QuestionDialog::accepted, this, [this, row = *row] { deleteRow(row); });
    dialog->open();
}

// The row leaves the table without waiting for the reply. If the service refuses, showRefusal()
// loads the rows again, so the table does not go on missing a record that still exists.
void AdminListPage::deleteRow(const DatatableRow& row)
{
    sendDelete(row.key());
    m_handle.removeRows({row});
}

// Success needs nothing more, as deleteRow() takes the row away itself.
void AdminListPage::sendDelete(const QVariant& key)
{
    auto deleting = m_definition.destroy(m_settings, key);
    m_changes.runEach(
        this, std::move(deleting), [] {}, [this](const QString& failure) { showRefusal(orGeneric(failure)); });
}

void AdminListPage::askReturn(int position)
{
    // Asked first, naming the book and the reader, so a press on the wrong row changes
    // nothing; once done, the message offers Undo for a while.
    const std::optional<DatatableRow> row = m_handle.rowAt(position);
    if (!row)
        return;
    auto* dialog = new QuestionDialog(window(),
        {.width = qRound(Responsive(window()).scale(Theme::adminShell::dialogWidth)),
            .title = QStringLiteral("Return this book?"),
            .description = QStringLiteral("Mark \u201C%1\u201D, lent to %2, as returned?")
                               .arg(row->cell(AdminField::title).toString(), row->cell(AdminField::name).toString()),
            .confirm = true});
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    connect(dialog, &QuestionDialog::accepted, this, [this, row = *row] { returnLend(row); });
    dialog->open();
}

void AdminListPage::returnLend(const DatatableRow& row)
{
    bool ok = false;
    const int id = row.key().toInt(&ok);
    // A key that is not a number sends no request; a failure card is shown instead.
    if (ok)
        sendReturn(id,
            QStringLiteral("Returned \u201C%1\u201D, lent to %2.")
                .arg(row.cell(AdminField::title).toString(), row.cell(AdminField::name).toString()));
    else
        showFailureCard(QStringLiteral("The lend has no id."));
    reloadFirstPage();
}

// The caller passes the finished message, because the row it names may have left the table before
// the reply comes.
void AdminListPage::sendReturn(int id, const QString& done)
{
    auto returning = AdminLendService(m_settings).returnBook(id);
    m_changes.runEach(
        this, std::move(returning),
        [this, id, done] {
            // A return pressed on the wrong row is taken back for a while, as the desk's Ctrl+Z does.
            UndoSnackbar::show(&context().messages(), done, [page = QPointer(this), id] {
                // The message can still offer Undo after this page is gone; the pointer is then
                // null and nothing is sent.
                if (page)
                    page->sendReopen(id);
            });
        },
        [this](const QString& failure) { showRefusal(orGeneric(failure)); });
}

// Takes a return back. The rows are loaded again only once the service has agreed, so the table
// then shows the lend as it stands.
void AdminListPage::sendReopen(int id)
{
    auto reopening = AdminLendService::reopen(m_settings, id);
    m_changes.runEach(
        this, std::move(reopening), [this](const Lend&) { reloadFirstPage(); },
        [this](const QString& failure) { showRefusal(orGeneric(failure)); });
}

void AdminListPage::showFailureCard(const QString& message)
{
    CustomSnackbar(&context().messages()).showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
}

// The table may already show the refused change, such as a row taken away, so its contents are
// asked for again after the message.
void AdminListPage::showRefusal(const QString& message)
{
    showFailureCard(message);
    reloadFirstPage();
}
