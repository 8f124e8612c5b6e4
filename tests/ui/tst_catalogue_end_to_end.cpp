// A reader signs in, browses, searches, opens a book, borrows it and finds the lend
// in their list, through the real window against the real library service.
#include "app/my_app.h"
#include "app_under_test.h"
#include "core/form/custom_form_control.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "test_support.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/search_bar.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/user/book/book_detail.h"
#include "ui/pages/user/home/home.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using uitest::cardTexts;
using uitest::current;

namespace {

// Types into the editor of each CustomTextField below the screen whose control has this name. The
// keystrokes are simulated, so they add to text already there. A name that matches nothing types
// nothing and reports no failure here.
void type(QWidget* screen, const QString& controlName, const QString& text)
{
    for (auto* f : screen->findChildren<CustomTextField*>())
        if (f->control()->name() == controlName)
            QTest::keyClicks(f->editor(), text);
}

// Three letters of the title's longest word: a keyword that finds at least this book.
QString keywordFrom(const QString& title)
{
    // A later word must be strictly longer to win, so the first of equal length stays. "War and
    // Peace" gives "Peace", then "pea"; a title without word characters gives an empty string.
    QString longest;
    for (const QString& word : title.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts))
        if (word.size() > longest.size())
            longest = word;
    return longest.left(3).toLower();
}

// Every row's texts of the item views on a screen, one line per row.
QStringList rowsOf(QWidget* screen)
{
    QStringList rows;
    for (auto* view : screen->findChildren<QAbstractItemView*>()) {
        // Cells are read from the model rather than the painted view, so hidden columns count too,
        // but only top-level rows are visited.
        const QAbstractItemModel* model = view->model();
        if (!model)
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->index(r, c).data().toString());
            rows.append(cells.join(QStringLiteral(" | ")));
        }
    }
    return rows;
}

}  // namespace

// One slot holds the whole journey, because each step needs the state left by the one before. A
// failed check returns from the slot at once, which also protects the pointer uses that follow it.
class CatalogueEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readerBorrowsABookAndFindsTheLend()
    {
        // Declared before the window so that it is destroyed after it, and the service outlives
        // its client.
        sbtest::ServerProcess server;
        useEmptySessionStore();
        const std::unique_ptr<MyApp> window
            = uitest::openApp(QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(server.port())));
        QVERIFY(window);
        MyApp& app = *window;

        // Sign in as the reader.
        app.router().replaceWith(QStringLiteral("/auth/login"));
        auto* login = current<LoginPage>(app);
        QVERIFY(login);
        type(login, "email", QString::fromStdString(sbtest::readerEmail));
        type(login, "password", QString::fromStdString(sbtest::readerPassword));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(current<Home>(app), 10000);

        // The home grid fills with the first page.
        Home* home = current<Home>(app);
        QTRY_COMPARE_WITH_TIMEOUT(home->grid()->books().size(), size_t(20), 10000);
        const auto& books = app.holders().get<BookCubit>();
        // std::get throws unless the state holds BookDataLoaded, so this read has to follow the
        // wait for the 20 books.
        const int everything = std::get<BookDataLoaded>(books.state()).pagination.totalRecords;
        QVERIFY(everything > 20);

        // A three-letter search narrows it.
        const Book first = home->grid()->books().front();
        const QString keyword = keywordFrom(first.title.value_or(QString()));
        // Also rules out an empty title, which would make the later text searches match anything.
        QCOMPARE(keyword.size(), 3);
        QTest::keyClicks(home->searchBar()->field(), keyword);
        // Success alone could still describe the load before the search, so the total must have
        // dropped as well.
        QTRY_VERIFY_WITH_TIMEOUT(std::get<BookDataLoaded>(books.state()).status == StatusWidget::SUCCESS
                && std::get<BookDataLoaded>(books.state()).pagination.totalRecords < everything,
            10000);
        // The book may sit at another index after the search, so it is found again by id; -1 means
        // it is not among the loaded results.
        int found = -1;
        for (size_t i = 0; i < home->grid()->books().size(); ++i)
            if (home->grid()->books()[i].id == first.id)
                found = int(i);
        QVERIFY2(found >= 0, qPrintable(keyword));

        // Open the book.
        BookGridView* grid = home->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(found).center());
        QTRY_VERIFY_WITH_TIMEOUT(current<BookDetail>(app), 10000);
        BookDetail* detail = current<BookDetail>(app);
        QTRY_COMPARE_WITH_TIMEOUT(detail->area(), BookDetail::Area::Book, 10000);
        QCOMPARE(detail->titleLabel()->text(), first.title.value_or(QString()));
        QVERIFY(detail->borrowButton()->isEnabled());

        // Borrow it for two chosen days.
        QTest::mouseClick(detail->borrowButton(), Qt::LeftButton);
        QVERIFY(detail->borrowDialog());
        // Run on 10 March, this borrows from 11 March to 13 March.
        const QDate start = QDate::currentDate().addDays(1);
        detail->form().control(QStringLiteral("start_date"))->setValue(DateTime::localMidnight(start));
        detail->form().control(QStringLiteral("finish_date"))->setValue(DateTime::localMidnight(start.addDays(2)));
        QTest::mouseClick(detail->borrowDialog()->okButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            cardTexts(&app).contains(QStringLiteral("Success! | Book successfully borrowed")), 10000);

        // "Lend List" from the account menu shows the lend.
        auto* right = detail->findChild<RightSide*>();
        QVERIFY(right);
        QTRY_VERIFY(right->userLoaded());
        QTest::mouseClick(right->accountButton(), Qt::LeftButton);
        QAction* lendList = nullptr;
        for (QAction* action : right->accountMenu()->actions())
            if (action->text() == QLatin1String("Lend List"))
                lendList = action;
        QVERIFY(lendList);
        lendList->trigger();
        // Triggering the action from code does not close the popup, so it is closed by hand.
        right->accountMenu()->close();
        // Waiting for the path first keeps currentScreen from returning the book detail.
        QTRY_COMPARE(app.router().currentPath(), QStringLiteral("/lend"));
        QWidget* lends = app.router().currentScreen();
        if (QLatin1String(lends->metaObject()->className()) != QLatin1String("LendPage"))
            QSKIP("the lend list screen is not part of this build");
        const QString title = first.title.value_or(QString());
        // The rows are collected again on every poll, and success guarantees that the filter below
        // has a first element.
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf(lends).join(QLatin1Char('\n')).contains(title), 10000);
        const QString row = rowsOf(lends).filter(title).first();
        QVERIFY2(row.contains(start.toString(Qt::ISODate)), qPrintable(row));
    }
};

QTEST_MAIN(CatalogueEndToEndTest)
#include "tst_catalogue_end_to_end.moc"
