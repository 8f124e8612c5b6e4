// Pictures of the circulation desk in the middle of a visit, at 1920x1080, 1280x800
// and the smallest window, for a person to look at (desk-<width>x<height>.png in the
// folder given). The library is the fake circulation library; run under xvfb-run.
#include "app/my_app.h"
#include "app_under_test.h"
#include "cubit/circulation/circulation_desk.h"
#include "database/desk_sound_setting.h"
#include "fake_circulation.h"
#include "ui/pages/admin/circulation/circulation_desk_screen.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    useEmptySessionStore();
    storeDeskSoundsOn(false);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 800),
             QSize(Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight)}) {
        FakeServer server;
        FakeCirculation library;
        library.maxLoans = 3;
        library.addPatron(7, "Ada Reader", "ada@example.org", "P0000007");
        library.addCopy("C0000001", "The Left Hand of Darkness");
        library.addCopy("C0000002", "A Wizard of Earthsea");
        library.addCopy("C0000003", "The Dispossessed");
        library.addCopy("C0000004", "The Lathe of Heaven");
        library.addCopy("C0000005", "Always Coming Home");
        library.addCopy("C0000006", "Tehanu");
        library.lend("C0000005", 7, QDate::currentDate().addDays(-3));
        library.lend("C0000006", 7, QDate::currentDate().addDays(1));
        library.addPatron(8, "Ben Holder", "ben@example.org", "P0000008");
        library.placeHold("C0000005", 8);  // its return readies Ben's hold: the banner shows
        library.serveFrom(server);
        auto app = uitest::openApp(server, QStringLiteral("/admin/desk"), size);
        auto* desk = app ? uitest::currentInner<CirculationDeskScreen>(*app) : nullptr;
        if (!desk)
            return 1;
        for (const char* code : {"C0000005", "P0000007", "C0000001", "C0000002", "C0000003", "C0000004"})
            desk->desk().scan(QString::fromLatin1(code));
        QTest::qWaitFor([desk] { return desk->desk().pending() == 0; }, 10000);
        QTest::qWait(300);
        const QString name = QStringLiteral("desk-%1x%2.png").arg(size.width()).arg(size.height());
        app->grab().save(out.filePath(name));
    }
    return 0;
}
