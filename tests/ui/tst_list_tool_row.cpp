// The row above the administration lists: at the smallest window the search box keeps
// room to type in and every action is still there, beside it or in the "More" menu, and
// does what its button does; at the usual sizes the buttons stand as they always have.
// The actions that depend on what the library offers follow its answer, however late.
#include "app/my_app.h"
#include "app_under_test.h"
#include "database/shared_key_value.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/list_output/list_output_dialogs.h"
#include "ui/pages/admin/books/label_copies_window.h"
#include "ui/pages/admin/import/import_window.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/admin/list/list_tool_row.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QByteArray everything = R"({"data":{"circulation":1,"holds":1,"notices":1,"import":1}})";
const QByteArray catalogueOnly = R"({"data":{}})";
const QByteArray emptyPage = R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})";

const QSize smallest(740, 480);
const QSize laptop(1280, 800);
const QSize wide(1920, 1080);

void signInAdmin()
{
    useEmptySessionStore();
    User admin;
    admin.id = 1;
    admin.name = QStringLiteral("Ada Admin");
    admin.email = QStringLiteral("ada@example.org");
    admin.role = Role{.id = 1, .name = QStringLiteral("admin")};
    awaitTask(SharedKeyValue().setToken(QStringLiteral("a-token")));
    awaitTask(SharedKeyValue().setUser(admin));
}

// Notes which window an output action asked for, and answers as a person cancelling it.
class NotingDialogs : public ListOutputDialogs {
public:
    QStringList* asked;
    explicit NotingDialogs(QStringList* notes)
        : asked(notes)
    {
    }
    void askCsvFile(QWidget*, const QString&, std::function<void(QString, bool)> then) override
    {
        asked->append(QStringLiteral("csv"));
        then({}, false);
    }
    void askPdfFile(QWidget*, const QString&, std::function<void(QString)> then) override
    {
        asked->append(QStringLiteral("pdf"));
        then({});
    }
    void askPrinter(QWidget*, QPrinter&, std::function<void(bool)> then) override
    {
        asked->append(QStringLiteral("printer"));
        then(false);
    }
    void preview(QWidget*, QPrinter&, std::function<void(QPrinter&)>) override
    {
        asked->append(QStringLiteral("preview"));
    }
};

// The visible entry of `menu` that says `text`.
QAction* entryNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->isVisible() && action->text() == text)
            return action;
    return nullptr;
}

}  // namespace

class ListToolRowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MyApp> app;
    QStringList asked;

    AdminListPage* openList(const QString& path, QSize size)
    {
        app = uitest::openApp(*server, path, size);
        if (!app)
            return nullptr;
        AdminListPage* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = uitest::currentInner<AdminListPage>(*app)); }))
            return nullptr;
        page->outputBar()->setDialogs(std::make_unique<NotingDialogs>(&asked));
        return page;
    }

    // Where `button`'s action is to be had: the button itself when shown, else the entry
    // of the "More" menu under its text (a submenu for a button with a menu).
    static QAction* folded(AdminListPage& page, QPushButton* button)
    {
        QPushButton* more = page.toolRow()->moreButton();
        if (!more->isVisible() || !more->menu())
            return nullptr;
        return entryNamed(*more->menu(), button->text());
    }

    // Runs the action `text` of a button with a menu (shown or folded).
    static bool runMenuEntry(AdminListPage& page, QPushButton* button, const QString& text)
    {
        QMenu* menu = button->isVisible() ? button->menu() : nullptr;
        if (!menu)
            if (QAction* entry = folded(page, button))
                menu = entry->menu();
        QAction* action = menu ? entryNamed(*menu, text) : nullptr;
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // Presses `button`, or the "More" menu's entry standing for it.
    static bool press(AdminListPage& page, QPushButton* button)
    {
        if (button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
        QAction* entry = folded(page, button);
        if (!entry || !entry->isEnabled() || entry->menu())
            return false;
        entry->trigger();
        return true;
    }

private Q_SLOTS:
    void init()
    {
        signInAdmin();
        asked.clear();
        server = std::make_unique<FakeServer>();
        server->setCapabilities(ScriptedReply::json(200, everything));
        server->setResponder([](const RecordedRequest&) { return ScriptedReply::json(200, emptyPage); });
    }

    void cleanup()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top))
                top->close();
        app.reset();
        server.reset();
    }

    void everyActionIsThereAndWorks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        for (const char* list : {"books", "users", "lends", "categories", "authors", "publishers", "holds", "notices"})
            for (const QSize size : {smallest, laptop}) {
                const QString path = QStringLiteral("/admin/") + QLatin1String(list);
                QTest::addRow("%s at %dx%d", list, size.width(), size.height()) << path << size;
            }
        QTest::addRow("books at 1920x1080") << QStringLiteral("/admin/books") << wide;
    }
    void everyActionIsThereAndWorks()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        AdminListPage* page = openList(path, size);
        QVERIFY(page);
        const bool books = path.endsWith(QLatin1String("books"));
        const bool imports = books || path.endsWith(QLatin1String("users"));
        // The answer and the signed-in person arrive after the page is made.
        QTRY_COMPARE(page->importButton() && page->toolRow()->isOffered(page->importButton()), imports);
        QTRY_COMPARE(page->printLabelsButton() && page->toolRow()->isOffered(page->printLabelsButton()), books);
        QTest::qWait(50);

        QList<QPushButton*> actions{page->outputBar()->exportButton(), page->outputBar()->printButton()};
        for (QPushButton* offered : {page->importButton(), page->printLabelsButton()})
            if (offered)
                actions.append(offered);
        ListToolRow* row = page->toolRow();
        if (size != smallest) {
            // As wide as ever: every button beside the search, no menu.
            for (QPushButton* action : actions)
                QVERIFY2(action->isVisible(), qPrintable(action->text()));
            QVERIFY(!row->moreButton()->isVisible());
        } else if (page->searchBox()->isVisibleTo(page)) {
            QVERIFY2(page->searchBox()->parentWidget()->width() >= Theme::adminShell::listSearchMinimum,
                qPrintable(QString::number(page->searchBox()->parentWidget()->width())));
        }
        // Nothing is pushed out of the row, nor squeezed below its text.
        for (QPushButton* button : row->findChildren<QPushButton*>())
            if (button->isVisible()) {
                QVERIFY2(
                    button->mapTo(row, QPoint(button->width(), 0)).x() <= row->width(), qPrintable(button->text()));
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            }

        for (QPushButton* action : actions)
            QVERIFY2(action->isVisible() || folded(*page, action), qPrintable(action->text() + " is nowhere"));
        // Each does what its button does.
        ListOutputBar* bar = page->outputBar();
        if (bar->exportMenu())
            QVERIFY(runMenuEntry(*page, bar->exportButton(), QStringLiteral("This list\u2026")));
        else
            QVERIFY(press(*page, bar->exportButton()));
        QVERIFY(runMenuEntry(*page, bar->printButton(), QStringLiteral("Save as PDF\u2026")));
        QVERIFY(runMenuEntry(*page, bar->printButton(), QStringLiteral("Print\u2026")));
        QCOMPARE(asked, (QStringList{"csv", "pdf", "printer"}));
        if (QPushButton* import = page->importButton()) {
            QVERIFY(press(*page, import));
            QTRY_VERIFY(page->importWindow() && page->importWindow()->isVisible());
            page->importWindow()->close();
        }
        if (QPushButton* labels = page->printLabelsButton()) {
            QVERIFY(press(*page, labels));
            LabelCopiesWindow* window = nullptr;
            QTRY_VERIFY((window = app->findChild<LabelCopiesWindow*>()) && window->isVisible());
            window->close();
        }
        // The output keys are the bar's, folded or not.
        QTest::keyClick(app.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(asked.size(), 4);
        QCOMPARE(asked.last(), QStringLiteral("csv"));
        if (page->addButton()->isVisibleTo(page)) {
            QVERIFY(page->addButton()->isVisible());
            QTest::mouseClick(page->addButton(), Qt::LeftButton);
            QTRY_COMPARE(app->router().currentPath(), path + QStringLiteral("/create"));
        }
    }

    // The keyboard reaches a folded action: Tab to "More", open it, pick the entry.
    void theMoreMenuIsUsedByKeyboard()
    {
        AdminListPage* page = openList(QStringLiteral("/admin/books"), smallest);
        QVERIFY(page);
        QTRY_VERIFY(page->toolRow()->isOffered(page->printLabelsButton()));
        QPushButton* more = page->toolRow()->moreButton();
        QTRY_VERIFY(more->isVisible());
        QVERIFY(!page->printLabelsButton()->isVisible());
        QCOMPARE(more->accessibleName(), QStringLiteral("More actions"));
        page->searchBox()->setFocus();
        for (int presses = 0; presses < 8 && QApplication::focusWidget() != more; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), more);
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            QTRY_VERIFY(QApplication::activePopupWidget());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                if (action->isVisible())
                    seen.append(action->text());
            // Down to "Print labels…", then Enter.
            for (int step = 0;
                 step < 8 && menu->activeAction() != entryNamed(*menu, QStringLiteral("Print labels\u2026")); ++step)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(more, Qt::Key_Space);
        QCOMPARE(seen, (QStringList{"Import CSV\u2026", "Print labels\u2026"}));
        LabelCopiesWindow* window = nullptr;
        QTRY_VERIFY((window = app->findChild<LabelCopiesWindow*>()) && window->isVisible());
    }

    // The page is made before the library answers what it offers: the actions come with
    // the answer, at a size where they are buttons and at one where they fold.
    void theOfferedActionsFollowALateAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<bool>("imports");
        QTest::newRow("books") << QStringLiteral("/admin/books") << everything << laptop << true << true;
        QTest::newRow("books, smallest") << QStringLiteral("/admin/books") << everything << smallest << true << true;
        QTest::newRow("users") << QStringLiteral("/admin/users") << everything << laptop << false << true;
        QTest::newRow("a library with the catalogue only")
            << QStringLiteral("/admin/books") << catalogueOnly << laptop << false << false;
    }
    void theOfferedActionsFollowALateAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QSize, size);
        QFETCH(bool, labels);
        QFETCH(bool, imports);
        ScriptedReply late = ScriptedReply::json(200, answer);
        late.delayMs = 1500;
        server->setCapabilities(late);
        AdminListPage* page = openList(path, size);
        QVERIFY(page);
        ListToolRow* row = page->toolRow();
        const auto reachable = [page](QPushButton* button) {
            return button && page->toolRow()->isOffered(button) && (button->isVisible() || folded(*page, button));
        };
        // Not yet answered: neither is offered.
        QVERIFY(!reachable(page->printLabelsButton()));
        QVERIFY(!reachable(page->importButton()));
        QTRY_VERIFY(server->capabilityQuestions() == 1);
        QTRY_COMPARE_WITH_TIMEOUT(reachable(page->printLabelsButton()), labels, 5000);
        QTRY_COMPARE(reachable(page->importButton()), imports);
        QTest::qWait(100);
        QCOMPARE(reachable(page->printLabelsButton()), labels);
        QCOMPARE(reachable(page->importButton()), imports);
        if (!labels && !imports)
            QVERIFY(!row->moreButton()->isVisible() || !entryNamed(*row->moreMenu(), "Print labels\u2026"));
        if (size == smallest && page->searchBox()->isVisibleTo(page))
            QVERIFY(page->searchBox()->parentWidget()->width() >= Theme::adminShell::listSearchMinimum);
    }

    // The row alone: as it narrows, the lowest ranks fold first, each into one menu entry
    // under its own text, exactly when the search would get less than its minimum; what
    // is withdrawn leaves both the row and the menu.
    void theRowFoldsByRankAndFollowsOffers_data()
    {
        QTest::addColumn<int>("fitsFolds");  // the row is as wide as this many folds need
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<QStringList>("inMenu");
        QTest::newRow("room for all") << 0 << 0 << QStringList{};
        QTest::newRow("a pixel short") << 0 << 1 << QStringList{"Rarely"};
        QTest::newRow("room with one folded") << 1 << 0 << QStringList{"Rarely"};
        QTest::newRow("a pixel short of that") << 1 << 1 << QStringList{"Often", "Rarely"};
        QTest::newRow("short of everything") << 2 << 1 << QStringList{"Often", "Rarely", "Menu"};
    }
    void theRowFoldsByRankAndFollowsOffers()
    {
        QFETCH(int, fitsFolds);
        QFETCH(int, shortBy);
        QFETCH(QStringList, inMenu);
        QWidget window;
        window.resize(1200, 200);
        auto* row = new ListToolRow(&window);
        auto* search = new QLineEdit;
        row->addSearch(search);
        constexpr int wide = 150;
        const auto button = [](const char* text) {
            auto* made = new QPushButton(QString::fromLatin1(text));
            made->setFixedWidth(wide);
            return made;
        };
        QPushButton* often = button("Often");
        QPushButton* rarely = button("Rarely");
        QPushButton* withMenu = button("Menu");
        auto* own = new QMenu(withMenu);
        QAction* inside = own->addAction(QStringLiteral("Inside"));
        withMenu->setMenu(own);
        QPushButton* end = button("End");
        row->addFoldable(often, 2);
        row->addFoldable(rarely, 1);
        row->addFoldable(withMenu, 3);
        row->addEnd(end);
        // The search at its minimum, the buttons left in the row, "More" once anything
        // folded, the end button, a gap between each two.
        const int gap = Theme::space::medium;
        const int more = row->moreButton()->sizeHint().width();
        const int shown = 3 - fitsFolds;
        const int needed = Theme::adminShell::listSearchMinimum + shown * wide + (fitsFolds > 0 ? more : 0) + wide
            + gap * (shown + (fitsFolds > 0 ? 1 : 0) + 1);
        row->resize(needed - shortBy, 44);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);

        QStringList menuShows;
        for (QAction* entry : row->moreMenu()->actions())
            if (entry->isVisible())
                menuShows.append(entry->text());
        QCOMPARE(menuShows, inMenu);
        QCOMPARE(row->moreButton()->isVisible(), !inMenu.isEmpty());
        for (QPushButton* foldable : {often, rarely, withMenu})
            QCOMPARE(foldable->isVisible(), !inMenu.contains(foldable->text()));
        QVERIFY(end->isVisible());
        if (inMenu.size() < 3)
            QCOMPARE(search->width() >= Theme::adminShell::listSearchMinimum, true);
        if (inMenu.contains("Menu")) {
            // A button with a menu folds into a submenu of the same actions.
            QAction* entry = entryNamed(*row->moreMenu(), QStringLiteral("Menu"));
            QVERIFY(entry && entry->menu());
            QVERIFY(entry->menu()->actions().contains(inside));
        }

        // Withdrawn: gone from the row and the menu; offered again: back where it was.
        row->setOffered(rarely, false);
        QVERIFY(!rarely->isVisible());
        QVERIFY(!entryNamed(*row->moreMenu(), QStringLiteral("Rarely")));
        row->setOffered(rarely, true);
        QCOMPARE(rarely->isVisible(), !inMenu.contains("Rarely"));
        QCOMPARE(bool(entryNamed(*row->moreMenu(), QStringLiteral("Rarely"))), inMenu.contains("Rarely"));

        // A folded entry does what its button does.
        if (inMenu.contains("Rarely")) {
            int pressed = 0;
            connect(rarely, &QPushButton::clicked, this, [&pressed] { ++pressed; });
            entryNamed(*row->moreMenu(), QStringLiteral("Rarely"))->trigger();
            QCOMPARE(pressed, 1);
        }
        // Widened, everything comes back.
        row->resize(1200, 44);
        QTRY_VERIFY(!row->moreButton()->isVisible());
        QVERIFY(often->isVisible() && rarely->isVisible() && withMenu->isVisible());
    }
};

QTEST_MAIN(ListToolRowTest)
#include "tst_list_tool_row.moc"
