// Every screen of the program at the three window sizes people use (1920 x 1080,
// 1280 x 800 and the smallest the window allows), against the real service with its
// demo library, saved as pictures for a person to look at. Run by scripts/screenshots
// under Xvfb; not a test.
#include "journey.h"
#include "routes/router.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

struct Stop {
    QString name;
    QString path;
};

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
            const QString folder = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            out.mkpath(folder);
            trip.app().grab().save(out.filePath(folder + QLatin1Char('/') + stop.name + QStringLiteral(".png")));
        }
        trip.resize(journey::laptop);
        trip.closeCards();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screen-sizes"));
    out.mkpath(QStringLiteral("."));

    journey::Journey trip;
    const sbtest::Api api = trip.api();
    const std::string bookSlug = api.get("/api/books?page=1&limit=1").body["data"]["data"][0]["slug"];
    const std::string categorySlug = api.get("/api/categories?page=1&limit=1").body["data"]["data"][0]["slug"];
    const auto path = [](const char* prefix, const std::string& slug) {
        return QString::fromLatin1(prefix) + QString::fromStdString(slug);
    };

    visit(trip,
        {{"home", "/"}, {"categories", "/category"}, {"category", path("/category/", categorySlug)},
            {"book", path("/book/", bookSlug)}, {"sign-in", "/auth/login"}, {"register", "/auth/register"},
            {"forgot", "/auth/forgot"}},
        out);

    trip.signInAsReader();
    visit(trip, {{"lends", "/lend"}, {"book-signed-in", path("/book/", bookSlug)}}, out);
    trip.signOut();

    trip.signInAsAdmin();
    QList<Stop> admin{{"admin-landing", "/admin"}, {"admin-dashboard", "/admin/dashboard"}};
    for (const char* kind : {"books", "categories", "authors", "publishers", "users", "lends"}) {
        const QString list = QStringLiteral("/admin/") + QString::fromLatin1(kind);
        admin.append(Stop{QStringLiteral("admin-%1").arg(kind), list});
        admin.append(Stop{QStringLiteral("admin-%1-create").arg(kind), list + QStringLiteral("/create")});
    }
    admin.append(Stop{"admin-books-edit", path("/admin/books/", bookSlug)});
    admin.append(Stop{"admin-categories-edit", path("/admin/categories/", categorySlug)});
    admin.append(Stop{"admin-users-edit", "/admin/users/2"});
    admin.append(Stop{"admin-desk", "/admin/desk"});  // empty: the desk's own tour shows a visit
    visit(trip, admin, out);
    return 0;
}
