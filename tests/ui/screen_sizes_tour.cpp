// Every screen of the program at the three window sizes people use (1920 x 1080,
// 1280 x 800 and the smallest the window allows), against the real service with its
// demo library, saved as pictures for a person to look at. Run by scripts/screenshots
// under Xvfb; not a test.
#include "core/form/form_control.h"
#include "core/form/form_group.h"
#include "journey.h"
#include "routes/router.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/widgets/custom_field/custom_date_field.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/dialog/question_dialog.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

namespace {

// One picture to take. The name becomes the file name in each size's folder, so two stops with the
// same name would overwrite each other. Without an open function the screen is taken as it stands.
struct Stop {
    QString name;
    QString path;
    // Run at each size before the picture is taken (a dialog or a pop-up opened).
    std::function<void(journey::Journey&)> open = {};
};

// Closes what a stop opened: the in-window dialogs and the pop-ups.
void closeOpened(journey::Journey& trip)
{
    for (auto* dialog : trip.app().findChildren<QuestionDialog*>())
        if (dialog->isVisible())
            QTest::keyClick(dialog, Qt::Key_Escape);
    // Pop-ups can be stacked. Hiding the active one makes the next one active, until none is left.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->hide();
    QTest::qWait(300);
}

// A window's picture with its pop-up windows drawn over it where they lie.
QImage withPopups(QWidget& window)
{
    // grab() draws a window and its children only. Menus and pickers are windows of their own, so
    // they are painted in afterwards, moved from screen to window coordinates. Whatever reaches
    // past the window's edge is cut off.
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->windowType() == Qt::Popup)
            painter.drawPixmap(window.mapFromGlobal(top->pos()), top->grab());
    return picture;
}

void openRoleList(journey::Journey& trip)
{
    // Does nothing on a screen without a search field bound to "role".
    for (auto* field : trip.screen()->findChildren<CustomSearchField*>())
        if (field->control()->name() == QLatin1String("role")) {
            field->openMenu();
            QTest::qWait(600);
        }
}

// Loads each stop once and then resizes it, so the pictures also show how a loaded screen adapts.
// The size changes before anything is opened, and what was opened is closed again before the next
// size.
void visit(journey::Journey& trip, const QList<Stop>& stops, const QDir& out)
{
    for (const Stop& stop : stops) {
        trip.app().router().replaceWith(stop.path);
        trip.waitForPath(stop.path);
        trip.waitUntilIdle();
        QTest::qWait(900);  // replies, covers and entrance animations
        for (const QSize size : {journey::wide, journey::laptop, journey::smallest()}) {
            trip.resize(size);
            QTest::qWait(300);
            if (stop.open) {
                stop.open(trip);
                // A dialog slides in for slideMs; the picture has to wait until it is at rest.
                QTest::qWait(QuestionDialog::slideMs + 300);
            }
            const QString folder = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            out.mkpath(folder);
            withPopups(trip.app()).save(out.filePath(folder + QLatin1Char('/') + stop.name + QStringLiteral(".png")));
            if (stop.open)
                closeOpened(trip);
        }
        // The next stop then loads at the laptop size, without this one's message cards in its
        // pictures.
        trip.resize(journey::laptop);
        trip.closeCards();
    }
}

}  // namespace

// Goes through the program signed out, then as a reader, then as the administrator, adding lends
// between the visits. The order matters: the dashboard's lends are made last, so they do not show
// in the earlier pictures.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screen-sizes"));
    out.mkpath(QStringLiteral("."));

    journey::Journey trip;
    const sbtest::Api api = trip.api();
    // The paths need real slugs, so the first book and category are asked from the service, which
    // the journey has already started.
    const std::string bookSlug = api.get("/api/books?page=1&limit=1").body["data"]["data"][0]["slug"];
    const std::string categorySlug = api.get("/api/categories?page=1&limit=1").body["data"]["data"][0]["slug"];
    const auto path = [](const char* prefix, const std::string& slug) {
        return QString::fromLatin1(prefix) + QString::fromStdString(slug);
    };

    visit(trip,
        {{"home", "/"}, {"categories", "/category"}, {"category", path("/category/", categorySlug)},
            {"book", path("/book/", bookSlug)}, {"sign-in", "/auth/login"}, {"register", "/auth/register"},
            {"forgot", "/auth/forgot"},
            {"library-address", "/", [](journey::Journey& at) { at.app().openLibraryAddress(); }}},
        out);

    // A book whose every copy is lent out.
    std::string lentOut;
    // These books are used again below, to make the dashboard's lends.
    const sbtest::Reply books = api.get("/api/books?page=1&limit=20");
    for (const auto& book : books.body["data"]["data"])
        if (book["quantity"] == 1 && lentOut.empty())
            lentOut = book["slug"].get<std::string>();
    trip.signInAsReader();
    trip.app().router().replaceWith(path("/book/", lentOut));
    trip.waitForPath(path("/book/", lentOut));
    QTest::qWait(600);
    // Borrows the book through the dialog, from today for seven days, so that the lends screen and
    // the lent-out book have something to show.
    if (auto* detail = qobject_cast<BookDetail*>(trip.screen())) {
        detail->openBorrowDialog();
        const QDate today = QDate::currentDate();
        detail->form().control(QStringLiteral("start_date"))->setValue(DateTime::localMidnight(today));
        detail->form().control(QStringLiteral("finish_date"))->setValue(DateTime::localMidnight(today.addDays(7)));
        // Ok is clicked only once the dialog has stopped sliding.
        QTest::qWait(QuestionDialog::slideMs + 100);
        trip.click(QStringLiteral("Ok"));
        trip.waitUntilIdle();
    }
    visit(trip,
        {{"lends", "/lend"}, {"book-signed-in", path("/book/", bookSlug)}, {"book-lent-out", path("/book/", lentOut)},
            {"borrow-picker", path("/book/", bookSlug),
                [](journey::Journey& at) {
                    // This wait comes on top of the one in visit(): the dialog must be in place
                    // before the picker opens over it.
                    if (auto* detail = qobject_cast<BookDetail*>(at.screen())) {
                        detail->openBorrowDialog();
                        QTest::qWait(QuestionDialog::slideMs + 100);
                        detail->borrowDialog()->findChildren<CustomDateField*>().front()->openPicker();
                    }
                }}},
        out);
    // Ends on the sign-in screen, which is where signInAsAdmin() can start without the account
    // menu.
    trip.signOut();

    // Lends for the dashboard's lists and chart: some back, some out, some late.
    const std::string adminToken = trip.adminToken();
    // Only the id is needed; the cast to void keeps the unused token from raising a warning.
    const auto [patronToken, patronId] = api.newReader("Larry Late");
    (void)patronToken;
    int n = 0;
    for (const auto& book : books.body["data"]["data"]) {
        const std::string id = std::to_string(book["id"].get<int>());
        // Each lend starts a week before the last and runs 14 days. Book 0 starts 10 days ago and
        // is due in 4; book 1 starts 17 days ago and was due 3 days ago. Every third one stays
        // out: book 0 is not yet late, but book 3, due 17 days ago, is.
        const int from = -7 * (n % 40) - 10;
        api.post("/api/admin/lends/" + id,
            {{"start_date", sbtest::dateFromToday(from)}, {"finish_date", sbtest::dateFromToday(from + 14)},
                {"user_id", patronId}, {"returned", n % 3 != 0}},
            adminToken);
        ++n;
    }

    trip.signInAsAdmin();
    QList<Stop> admin{{"admin-landing", "/admin"}, {"admin-dashboard", "/admin/dashboard"},
        {"admin-dashboard-lists", "/admin/dashboard", [](journey::Journey& at) {
             // Scrolls to the bottom anew at each size, as the scroll range changes with the
             // window.
             for (auto* scroll : at.screen()->findChildren<QScrollArea*>())
                 scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
         }}};
    // Two stops for each kind: "books" gives admin-books at /admin/books and admin-books-create at
    // /admin/books/create.
    for (const char* kind : {"books", "categories", "authors", "publishers", "users", "lends"}) {
        const QString list = QStringLiteral("/admin/") + QString::fromLatin1(kind);
        admin.append(Stop{QStringLiteral("admin-%1").arg(kind), list});
        admin.append(Stop{QStringLiteral("admin-%1-create").arg(kind), list + QStringLiteral("/create")});
    }
    admin.append(Stop{"admin-books-edit", path("/admin/books/", bookSlug)});
    admin.append(Stop{"admin-categories-edit", path("/admin/categories/", categorySlug)});
    // Books and categories are addressed by slug, users by id. The 2 is fixed, so the demo library
    // must hold a user with that id.
    admin.append(Stop{"admin-users-edit", "/admin/users/2"});
    admin.append(Stop{"admin-users-role-list", "/admin/users/create", openRoleList});
    admin.append(Stop{"admin-desk", "/admin/desk"});  // empty: the desk's own tour shows a visit
    visit(trip, admin, out);
    return 0;
}
