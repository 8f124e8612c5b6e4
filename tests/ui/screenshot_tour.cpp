// Walks the real window through a few states and saves a picture of each, for a
// person to look at. Run by scripts/screenshots under Xvfb; not a test.
#include "app/my_app.h"
#include "core/form/form_group.h"
#include "cubit/holder_scope.h"
#include "fake_server.h"
#include "routes/router.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/category_card.h"
#include "ui/catalogue/search_bar.h"
#include "ui/pages/admin/admin_inner_screen.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/category/category_page.h"
#include "ui/pages/user/home/home.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {
// Every picture goes through here. The wait keeps the event loop running, so animations, layout
// and replies go on during it. The widget is then drawn into an image of its own, which means a
// popup with its own window is missing from a picture of the main window. The file name is the
// given name plus ".png", and a picture that cannot be written does not stop the tour.
void save(QWidget* widget, const QDir& dir, const QString& name)
{
    QTest::qWait(400);  // let entrance animations finish
    widget->grab().save(dir.filePath(name + QStringLiteral(".png")));
}
// The administration shell and a list page, fed by a fake service on 127.0.0.1.
int adminTour(const QDir& out)
{
    // The records are joined by hand into one JSON list: every record but the first puts a comma
    // before itself. The day is 10 + n, so it runs from 11 to 30, which keeps two digits and stays
    // inside April.
    QByteArray books;
    for (int n = 1; n <= 20; ++n)
        books += (n > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(n)
            + R"(,"title":"The Quiet Archive, volume )" + QByteArray::number(n) + R"(","slug":"the-quiet-archive-)"
            + QByteArray::number(n) + R"(","published_at":"2019-04-)" + QByteArray::number(10 + n) + R"("})";
    QByteArray lends;
    // A lend counts as returned when n divides by 3, so 3, 6, 9, 12, 15 and 18 are returned and
    // the other fourteen are still out. Both states then show in one table.
    for (int n = 1; n <= 20; ++n)
        lends += (n > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(n) + R"(,"returned":)"
            + (n % 3 ? "false" : "true") + R"(,"user":{"id":7,"name":"Reader number )" + QByteArray::number(n)
            + R"(","email":"r@example.org"},"book":{"id":3,"title":"The Quiet Archive, volume )" + QByteArray::number(n)
            + R"("}})";
    // The counts describe more than the body holds: 20 records are sent, yet 45 are announced over
    // 3 pages, so a pager has further pages to offer.
    const QByteArray bookPage
        = R"({"data":{"current_page":1,"total_page":3,"total_records":45,"data":[)" + books + "]}}";
    const QByteArray lendPage
        = R"({"data":{"current_page":1,"total_page":3,"total_records":45,"data":[)" + lends + "]}}";
    // Declared before the window, so it is destroyed after it and the window never outlives the
    // service it talks to.
    FakeServer server;
    // The bodies are captured by value. A path containing "/lends" gets the lends and any other
    // request, the dashboard's included, gets the books. The page asked for plays no part, so each
    // page repeats the same 20 records.
    server.setResponder([bookPage, lendPage](const RecordedRequest& request) {
        return ScriptedReply::json(200, request.path.contains("/lends") ? lendPage : bookPage);
    });
    MyApp app(server.settings());
    app.resize(1280, 800);
    app.show();
    // The 1 becomes the exit code of the program, because main returns what this function returns.
    if (!QTest::qWaitForWindowExposed(&app))
        return 1;

    app.router().replaceWith(QStringLiteral("/admin/dashboard"));
    save(&app, out, QStringLiteral("admin-shell-extended"));
    app.router().sidebarController()->setExtended(false);
    save(&app, out, QStringLiteral("admin-shell-narrow"));
    // Extended again, so that the list pictures below start from the full sidebar.
    app.router().sidebarController()->setExtended(true);

    app.router().navigateTo(QStringLiteral("/admin/books"));
    QTest::qWait(800);
    save(&app, out, QStringLiteral("admin-list-wide"));

    auto* page = qobject_cast<AdminListPage*>(app.router().currentInnerScreen());
    // Row buttons are painted by the table and are no widgets of their own. The click therefore
    // goes to the viewport, at the middle of the rectangle the table reports for the button.
    const QRect del = page->table()->buttonRect(1, QStringLiteral("action"), 1);
    QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, del.center());
    save(&app, out, QStringLiteral("admin-delete-dialog"));
    // Cancelling sends the question away before the table pictures; left open, it would cover
    // them.
    if (auto* dialog = app.findChild<QuestionDialog*>())
        dialog->cancelButton()->click();

    // The tables at the usual, a large and the least window.
    for (const char* path : {"/admin/books", "/admin/lends"}) {
        app.router().navigateTo(QString::fromLatin1(path));
        QTest::qWait(800);
        for (const QSize size : {QSize(1280, 800), QSize(1920, 1080),
                 QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight)}) {
            app.resize(size);
            QTest::qWait(200);
            // Dropping the 7 characters of "/admin/" leaves "books" or "lends", as in
            // "admin-table-books-1280x800". The size is read back from the window, so the name
            // tells the size it really took and not the one asked for.
            save(&app, out,
                QStringLiteral("admin-table-%1-%2x%3")
                    .arg(QString::fromLatin1(path).mid(7))
                    .arg(app.size().width())
                    .arg(app.size().height()));
        }
        app.resize(1280, 800);
    }

    // The loop above ended on the lends, so the narrow list and the drawer are photographed over
    // that list and not over the books.
    app.resize(700, 800);
    QTest::qWait(200);
    save(&app, out, QStringLiteral("admin-list-narrow"));
    // The router has moved to other screens since the pointer was first taken, so the page is
    // looked up again; the old pointer must not be used here.
    page = qobject_cast<AdminListPage*>(app.router().currentInnerScreen());
    if (page)
        page->openDrawer();
    save(&app, out, QStringLiteral("admin-list-drawer"));
    return 0;
}

// Waits until the screen on top has drawn what its loads brought, covers included.
void settle(int ms = 1500)
{
    // This is a fixed time and no check for finished loads: a service slower than this gives a
    // half-filled picture. Callers pass less for a dialog (600) and more for a sign-in (2500).
    QTest::qWait(ms);
}

// The catalogue screens against a running library service, wide and narrow.
void catalogueTour(MyApp& app, const QDir& out)
{
    // Without a password the sign-in is skipped and the catalogue is still photographed, with
    // whatever session the window already has.
    const QString readerPassword = qEnvironmentVariable("SILVERBROOK_READER_PASSWORD");
    if (!readerPassword.isEmpty()) {
        app.holders().get<AuthenticationCubit>().login(QStringLiteral("reader@silverbrook.test"), readerPassword);
        settle(2500);
    }
    for (const QSize size : {QSize(1280, 800), QSize(700, 800)}) {
        // The limit is 768 pixels: 1280 gives "-wide" and 700 gives "-narrow".
        const QString suffix = size.width() < 768 ? QStringLiteral("-narrow") : QStringLiteral("-wide");
        app.resize(size);
        app.router().navigateTo(QStringLiteral("/"));
        app.router().replaceWith(QStringLiteral("/"));
        settle();
        save(&app, out, QStringLiteral("catalogue-home") + suffix);
        if (auto* home = qobject_cast<Home*>(app.router().currentScreen())) {
            QScrollBar* bar = home->grid()->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            settle();
            save(&app, out, QStringLiteral("catalogue-home-scrolled") + suffix);
            // The search field rides in the grid's header and scrolls away with the cards, so the
            // grid goes back to the top before the search is photographed.
            bar->setValue(0);
            home->searchBar()->field()->setText(QStringLiteral("the"));
            settle();
            save(&app, out, QStringLiteral("catalogue-home-search") + suffix);
        }
        app.router().replaceWith(QStringLiteral("/category"));
        settle();
        save(&app, out, QStringLiteral("catalogue-categories") + suffix);
        // The slug is copied out while the category page is still the current screen, because the
        // next step replaces it. With no cards or no slug it stays empty and the path becomes
        // "/category/".
        QString category;
        if (auto* list = qobject_cast<CategoryPage*>(app.router().currentScreen()); list && !list->cards().isEmpty())
            category = list->cards().first()->category().slug.value_or(QString());
        app.router().replaceWith(QStringLiteral("/category/") + category);
        settle();
        save(&app, out, QStringLiteral("catalogue-category") + suffix);
        app.router().replaceWith(QStringLiteral("/category/no-such-category"));
        settle();
        save(&app, out, QStringLiteral("catalogue-category-missing") + suffix);

        // The first book of the list.
        app.router().replaceWith(QStringLiteral("/"));
        settle();
        QString slug;
        if (auto* home = qobject_cast<Home*>(app.router().currentScreen()); home && !home->grid()->books().empty())
            slug = home->grid()->books().front().slug.value_or(QString());
        app.router().replaceWith(QStringLiteral("/book/") + slug);
        settle();
        save(&app, out, QStringLiteral("catalogue-book") + suffix);
        if (auto* detail = qobject_cast<BookDetail*>(app.router().currentScreen())) {
            detail->openBorrowDialog();
            settle(600);
            save(&app, out, QStringLiteral("catalogue-borrow") + suffix);
            // The dates are counted from today, so they lie ahead whenever the tour runs: on 1
            // March the lend starts on 2 March and finishes on 4 March. They are set on the form's
            // controls, without opening a date picker.
            const QDate start = QDate::currentDate().addDays(1);
            detail->form().control(QStringLiteral("start_date"))->setValue(DateTime::localMidnight(start));
            detail->form().control(QStringLiteral("finish_date"))->setValue(DateTime::localMidnight(start.addDays(2)));
            // This submits to the running service, once for each of the two window sizes, so the
            // tour can leave borrowings behind there.
            if (detail->borrowDialog())
                detail->borrowDialog()->okButton()->click();
            settle(1200);
            save(&app, out, QStringLiteral("catalogue-borrowed") + suffix);
            // Message cards are direct children of the window and are recognised by their class
            // name. They are hidden here so that they do not cover the pictures that follow.
            for (QWidget* card : app.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (QLatin1String(card->metaObject()->className()) == QLatin1String("AwesomeSnackbarContent"))
                    card->hide();
        }
        app.router().replaceWith(QStringLiteral("/book/no-such-book"));
        settle();
        save(&app, out, QStringLiteral("catalogue-book-missing") + suffix);
    }

    // One book at a small, a usual and a large window; on the small one also scrolled
    // down to "Borrow Book".
    app.router().replaceWith(QStringLiteral("/"));
    settle();
    QString slug;
    if (auto* home = qobject_cast<Home*>(app.router().currentScreen()); home && !home->grid()->books().empty())
        slug = home->grid()->books().front().slug.value_or(QString());
    for (const QSize size : {QSize(760, 600), QSize(1280, 800), QSize(1920, 1080),
             QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight)}) {
        app.resize(size);
        app.router().replaceWith(QStringLiteral("/book/") + slug);
        settle();
        const QString name = QStringLiteral("book-%1x%2").arg(app.size().width()).arg(app.size().height());
        save(&app, out, name);
        if (auto* detail = qobject_cast<BookDetail*>(app.router().currentScreen()); detail && detail->scrollArea()) {
            // Scrolls only as far as the button needs, while the step after it goes to the very
            // end. Where the whole page fits, the scroll range is empty and both pictures match
            // the first.
            detail->scrollArea()->ensureWidgetVisible(detail->borrowButton());
            save(&app, out, name + QStringLiteral("-borrow"));
            QScrollBar* bar = detail->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            save(&app, out, name + QStringLiteral("-end"));
        }
    }
    app.resize(1280, 800);
}

// The dashboard of the demo library, signed in as its administrator, at three
// window sizes; then the reader is signed in again for the rest of the tour.
void dashboardTour(MyApp& app, const QDir& out)
{
    // Returning before anything is touched keeps the session and the screen as the catalogue tour
    // left them.
    const QString adminPassword = qEnvironmentVariable("SILVERBROOK_ADMIN_PASSWORD");
    if (adminPassword.isEmpty())
        return;
    app.holders().get<AuthenticationCubit>().login(QStringLiteral("admin@silverbrook.test"), adminPassword);
    settle(2500);
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 800),
             QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight)}) {
        app.resize(size);
        app.router().replaceWith(QStringLiteral("/admin/dashboard"));
        settle();
        save(&app, out, QStringLiteral("dashboard-%1x%2").arg(app.size().width()).arg(app.size().height()));
    }
    app.resize(1280, 800);
    const QString readerPassword = qEnvironmentVariable("SILVERBROOK_READER_PASSWORD");
    app.holders().get<AuthenticationCubit>().login(QStringLiteral("reader@silverbrook.test"), readerPassword);
    settle(2500);
    // The administration screens have no title bar; the rest of the tour photographs it.
    app.router().replaceWith(QStringLiteral("/"));
    settle();
}
}  // namespace

// Runs the tour on one window: the home screen, the catalogue and dashboard if a service is given,
// then messages, account screens, administration forms and the lend list. The list pages come
// last, in a second window with its own fake service. The order matters, since size, session and
// open screen carry over from one step to the next. The result is 0, or 1 when a window does not
// appear or the title bar is missing.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The first argument is the output folder; a relative one, like the default, is taken from the
    // working directory. Missing parent folders are created too.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    // An API root as the second argument points the window at a running service.
    ServiceSettings settings = ServiceSettings::defaults();
    if (argc > 2)
        settings.baseUrl = QUrl(QString::fromLocal8Bit(argv[2]));
    MyApp app(settings);
    app.showCentred();
    if (!QTest::qWaitForWindowExposed(&app))
        return 1;

    save(&app, out, QStringLiteral("home"));
    // These two need real records and accounts, so they run only when a service was named.
    if (argc > 2) {
        catalogueTour(app, out);
        dashboardTour(app, out);
    }
    // The title bar belongs to the screen and not to the window, so the screen open at this point
    // must be one that has it.
    auto* titleBar = app.findChild<AppBarWidget*>();
    if (!titleBar) {
        qWarning("screenshot tour: the screen shown has no title bar");
        return 1;
    }
    save(titleBar, out, QStringLiteral("titlebar"));
    auto* right = app.findChild<RightSide*>();
    QTest::mouseClick(right->accountButton(), Qt::LeftButton);
    // The menu is a popup with a window of its own, so it is grabbed directly. It is closed
    // afterwards because an open popup would take the input meant for later steps.
    save(right->accountMenu(), out, QStringLiteral("account-menu"));
    right->accountMenu()->close();

    // The messages are raised directly, with no failing request behind them. Nothing removes the
    // card before the snackbar is shown, so the second picture can hold both.
    CustomSnackbar(&app.messages())
        .showMaterial(QStringLiteral("Oh No!"), ContentType::failure,
            QStringLiteral("The service could not be reached. Check your connection and try again."));
    save(&app, out, QStringLiteral("failure-card"));
    CustomSnackbar(&app.messages()).showSnackbar(QStringLiteral("Hooray!"), QStringLiteral("Book Added Successfully"));
    save(&app, out, QStringLiteral("cards-and-snackbar"));

    app.busyOverlay().show();
    save(&app, out, QStringLiteral("busy"));
    // The overlay lies over the window until hidden, and would otherwise be in every later
    // picture.
    app.busyOverlay().hide();

    // The account screens, once as opened and once with every message showing.
    for (const char* path : {"/auth/login", "/auth/register", "/auth/forgot"}) {
        app.router().replaceWith(QString::fromLatin1(path));
        QTest::qWait(400);  // the fade-in
        // "/auth/" has 6 characters, so "/auth/login" gives "login" and, after the click,
        // "login-invalid".
        const QString name = QString::fromLatin1(path).mid(6);
        save(&app, out, name);
        for (auto* button : app.router().currentScreen()->findChildren<QPushButton*>())
            if (button->text() == "Sign In" || button->text() == "Register" || button->text() == "Reset Password")
                button->click();
        save(&app, out, name + QStringLiteral("-invalid"));
    }
    app.resize(700, 800);
    app.router().replaceWith(QStringLiteral("/auth/register"));
    QTest::qWait(400);
    save(&app, out, QStringLiteral("register-narrow"));
    // The smallest window: the reset form with every message scrolls, the title bar fits.
    app.resize(1, 1);
    app.router().replaceWith(QStringLiteral("/auth/forgot"));
    QTest::qWait(400);
    // The fields are still empty when the button is pressed, which is what brings up the messages.
    for (auto* button : app.router().currentScreen()->findChildren<QPushButton*>())
        if (button->text() == "Reset Password")
            button->click();
    save(&app, out, QStringLiteral("forgot-smallest-invalid"));
    app.router().replaceWith(QStringLiteral("/category"));
    save(&app, out, QStringLiteral("category-smallest"));
    app.resize(1280, 800);

    app.router().replaceWith(QStringLiteral("/admin/books"));
    save(&app, out, QStringLiteral("admin"));
    app.resize(700, 600);
    save(&app, out, QStringLiteral("admin-narrow"));

    // Every administration form, wide and narrow, once as opened and once after an
    // empty save (every field's message showing). Edit screens find no service here
    // and show their failure card.
    app.router().replaceWith(QStringLiteral("/"));
    for (const char* path :
        {"/admin/books/create", "/admin/books/some-book", "/admin/categories/create", "/admin/categories/poetry",
            "/admin/authors/create", "/admin/authors/ann", "/admin/publishers/create", "/admin/publishers/harbour",
            "/admin/users/create", "/admin/users/3", "/admin/lends/create", "/admin/lends/9"}) {
        // Only "/admin" is cut here, 6 characters, so the slash after it stays and becomes a dash:
        // "/admin/books/create" gives "form-books-create".
        const QString name
            = QStringLiteral("form") + QString::fromLatin1(path).mid(6).replace(QLatin1Char('/'), QLatin1Char('-'));
        for (const int width : {1280, 700}) {
            app.resize(width, 800);
            app.router().replaceWith(QString::fromLatin1(path));
            QTest::qWait(1500);  // the slide-in and, on edit screens, the failed load
            const QString suffix = width < 768 ? QStringLiteral("-narrow") : QString();
            save(&app, out, name + suffix);
            // The button is found by its object name, not its text. If a screen has none, nothing
            // is pressed and the second picture simply repeats the state of the first.
            if (auto* saveButton = app.router().currentInnerScreen()->findChild<QPushButton*>(QStringLiteral("Save")))
                saveButton->click();
            save(&app, out, name + suffix + QStringLiteral("-invalid"));
        }
    }
    app.resize(1280, 800);
    app.router().navigateTo(QStringLiteral("/no/such/page"));
    save(&app, out, QStringLiteral("not-found"));

    // The reader's lend list (what it shows depends on the service it reaches).
    app.resize(1280, 800);
    app.router().replaceWith(QStringLiteral("/lend"));
    QTest::qWait(1500);
    save(&app, out, QStringLiteral("lend-list"));
    app.resize(700, 600);
    save(&app, out, QStringLiteral("lend-list-narrow"));
    // The window is closed but not destroyed until main returns, so the administration tour works
    // with a second one beside it.
    app.close();
    return adminTour(out);
}
