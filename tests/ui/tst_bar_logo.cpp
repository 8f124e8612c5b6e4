// The title bar's logo is decoded once for the run, first on the start-up thread
// while the window is still being made: before anything else in the program has
// registered its bundled pictures. It must come out whole all the same.
#include "ui/widgets/titlebar/bar_logo.h"

#include <QTest>
#include <thread>

class BarLogoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLogoDecodedFirstOnAnotherThreadIsWhole()
    {
        // Nothing in this process has touched the bundled pictures yet.
        std::thread([] { BarLogo::prepare(); }).join();
        QCOMPARE(BarLogo::picture(false).height(), 30);
        QCOMPARE(BarLogo::picture(true).height(), 60);
        // The same picture every time: decoded once.
        QCOMPARE(BarLogo::picture(true).constBits(), BarLogo::picture(true).constBits());
    }
};

QTEST_MAIN(BarLogoTest)
#include "tst_bar_logo.moc"
