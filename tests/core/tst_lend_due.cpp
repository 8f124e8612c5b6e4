// Late and due-soon lends: the marks of both lend tables come from this one rule.
#include "core/helper/lend_due.h"

#include <QtTest>
#include <ctime>

Q_DECLARE_METATYPE(LendDue)

namespace {
const QDate today(2024, 5, 10);

Lend lendFinishing(std::optional<QString> finish, std::optional<bool> returned)
{
    Lend lend;
    lend.id = 1;
    lend.finishDate = std::move(finish);
    lend.returned = returned;
    return lend;
}
}  // namespace

class LendDueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A desk nine hours ahead of universal time, without daylight saving: a finish
        // written in UTC late in the evening is the next day on this desk's calendar.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }

    void boundaries_data()
    {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<LendDue>("expected");
        QTest::newRow("a month ago") << -30 << false << LendDue::Late;
        QTest::newRow("yesterday") << -1 << false << LendDue::Late;
        QTest::newRow("today") << 0 << false << LendDue::DueSoon;
        QTest::newRow("tomorrow") << 1 << false << LendDue::DueSoon;
        QTest::newRow("in 2 days") << 2 << false << LendDue::DueSoon;
        QTest::newRow("in 3 days") << 3 << false << LendDue::None;
        QTest::newRow("yesterday, returned") << -1 << true << LendDue::None;
        QTest::newRow("today, returned") << 0 << true << LendDue::None;
        QTest::newRow("in 2 days, returned") << 2 << true << LendDue::None;
    }
    void boundaries()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, returned);
        QFETCH(LendDue, expected);
        QCOMPARE(lendDue(today.addDays(daysFromToday), returned, today), expected);
        // The same through a lend as the service sends it (a local midnight).
        const QString text = today.addDays(daysFromToday).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00.000";
        QCOMPARE(lendDue(lendFinishing(text, returned), today), expected);
    }

    // What the service may send, read on this desk's calendar; missing or unreadable
    // parts give no mark rather than a wrong one.
    void lendsAsSent_data()
    {
        QTest::addColumn<std::optional<QString>>("finish");
        QTest::addColumn<std::optional<bool>>("returned");
        QTest::addColumn<LendDue>("expected");
        QTest::newRow("date only") << std::optional<QString>("2024-05-09") << std::optional<bool>(false)
                                   << LendDue::Late;
        QTest::newRow("local evening yesterday")
            << std::optional<QString>("2024-05-09T23:59:59") << std::optional<bool>(false) << LendDue::Late;
        // 20:00 UTC on the 9th is 05:00 on the 10th in Tokyo: due today, not late.
        QTest::newRow("UTC evening is the next local day")
            << std::optional<QString>("2024-05-09T20:00:00.000000Z") << std::optional<bool>(false) << LendDue::DueSoon;
        QTest::newRow("offset converted")
            << std::optional<QString>("2024-05-13T01:00:00+09:00") << std::optional<bool>(false) << LendDue::None;
        QTest::newRow("offset converted, two days")
            << std::optional<QString>("2024-05-12T23:00:00+09:00") << std::optional<bool>(false) << LendDue::DueSoon;
        QTest::newRow("no returned flag")
            << std::optional<QString>("2024-05-01") << std::optional<bool>() << LendDue::None;
        QTest::newRow("no finish date") << std::optional<QString>() << std::optional<bool>(false) << LendDue::None;
        QTest::newRow("not a date") << std::optional<QString>("soon") << std::optional<bool>(false) << LendDue::None;
    }
    void lendsAsSent()
    {
        QFETCH(std::optional<QString>, finish);
        QFETCH(std::optional<bool>, returned);
        QFETCH(LendDue, expected);
        QCOMPARE(lendDue(lendFinishing(finish, returned), today), expected);
    }

    void wordsReadBack()
    {
        for (LendDue due : {LendDue::None, LendDue::DueSoon, LendDue::Late})
            QCOMPARE(lendDueOfText(lendDueText(due)), due);
        QCOMPARE(lendDueText(LendDue::Late), QStringLiteral("Late"));
        QCOMPARE(lendDueText(LendDue::DueSoon), QStringLiteral("Due soon"));
        QVERIFY(lendDueText(LendDue::None).isEmpty());
    }
};

QTEST_GUILESS_MAIN(LendDueTest)
#include "tst_lend_due.moc"
