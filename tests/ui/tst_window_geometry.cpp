// The window remembers its size, place and maximised state from one run to the next,
// and a remembered place that lies off every screen is brought back onto one.
#include "app/my_app.h"
#include "database/window_geometry_setting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// A window that sends nothing: the sign-in screen asks the service for nothing.
std::unique_ptr<MyApp> makeWindow()
{
    ServiceSettings offline;
    offline.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/"));
    return std::make_unique<MyApp>(offline, nullptr, QStringLiteral("/auth/login"));
}

// A run of the program: the window placed as main places it.
std::unique_ptr<MyApp> startRun()
{
    auto window = makeWindow();
    window->showPlaced();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window.get());
    return window;
}

// The run ends as a person ends it: the window is closed.
void endRun(std::unique_ptr<MyApp> window)
{
    QVERIFY(window->close());
}

}  // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { storeWindowGeometry({}); }

    void firstRunIsCentredAndFitsTheScreen()
    {
        auto window = startRun();
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->geometry()), "the whole window is on the screen");
        QVERIFY(qAbs(window->geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(window->geometry().center().y() - available.center().y()) <= 1);
        QVERIFY(!window->isMaximized());
    }

    // A window left anywhere comes back there; a frameless one left against the top of the
    // screen, or as tall as the screen, too, its bottom on the screen.
    void sizeAndPlaceComeBack_data()
    {
        QTest::addColumn<QRect>("left");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("anywhere") << QRect(20, 30, 760, 500);
        QTest::newRow("at the top") << QRect(available.left() + 40, available.top(), 760, 500);
        QTest::newRow("as tall as the screen")
            << QRect(available.left(), available.top(), std::min(900, available.width()), available.height());
    }
    void sizeAndPlaceComeBack()
    {
        QFETCH(QRect, left);
        auto first = startRun();
        first->setGeometry(left);
        QTRY_COMPARE(first->geometry(), left);
        endRun(std::move(first));

        auto second = startRun();
        QCOMPARE(second->geometry(), left);
        QVERIFY(!second->isMaximized());
        QVERIFY(second->screen()->availableGeometry().contains(second->geometry()));
    }

    void maximisedComesBackMaximised()
    {
        auto first = startRun();
        first->showMaximized();
        QTRY_VERIFY(first->isMaximized());
        endRun(std::move(first));

        auto second = startRun();
        QTRY_VERIFY(second->isMaximized());
        // Restoring it gives a window that lies on the screen.
        second->showNormal();
        QTRY_VERIFY(!second->isMaximized());
        QVERIFY(second->screen()->availableGeometry().intersects(second->geometry()));
    }

    // A screen that was there last time (a second monitor, a projector) is gone now.
    void placeOffEveryScreenIsMovedBack()
    {
        const QRect offScreen(5000, 100, 760, 500);
        auto first = startRun();
        first->setGeometry(offScreen);
        QTRY_COMPARE(first->geometry().topLeft(), offScreen.topLeft());
        endRun(std::move(first));

        auto second = startRun();
        const QRect available = second->screen()->availableGeometry();
        QVERIFY2(available.contains(second->geometry()),
            qPrintable(QStringLiteral("window at %1,%2 %3x%4, screen %5x%6")
                           .arg(second->x())
                           .arg(second->y())
                           .arg(second->width())
                           .arg(second->height())
                           .arg(available.width())
                           .arg(available.height())));
        QCOMPARE(second->size(), offScreen.size());
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "tst_window_geometry.moc"
