// The "Library address" dialog in the real window: how it is reached, what its check
// says, and what keeping another library's address does to the session and screens.
#include "app_under_test.h"
#include "cubit/holder_scope.h"
#include "database/library_address_setting.h"
#include "ui/pages/library_address/library_address_dialog.h"
#include "ui/pages/user/home/home.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/support/custom_button.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace uitest;

namespace {

// A list page with no records, used as the fake servers' default reply, so a request that a test
// does not script still gets a 200 with the paging fields. The dialog's check accepts this reply
// as a library's, which the test that keeps another address relies on.
const QByteArray emptyPage = R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})";

// Looks the dialog up by type among the app's descendants and gives null when there is none. Tests
// wait for that null to know the dialog is gone, which asks for more than its being hidden.
LibraryAddressDialog* openDialog(MyApp& app)
{
    return app.findChild<LibraryAddressDialog*>();
}

void typeInto(QLineEdit* edit, const QString& text)
{
    // Selected first so that the typed text replaces the address already in the field instead of
    // being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in `_data` fills
// the table for the test of the same name, which then runs once per row.
class TestLibraryAddressDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The session and the kept address are stored outside
    // the app object, so without this one row's sign-in or address would carry over into the next.
    void init()
    {
        useEmptySessionStore();
        storeLibraryAddress({});
    }
    // `init` clears the address before a test but not after the last one, so the last test's
    // address is removed here.
    void cleanupTestCase() { storeLibraryAddress({}); }

    // Both ways of opening are crossed with a screen inside the app and the sign-in screen, as a
    // reader who cannot sign in may need another address.
    void theDialogOpensFromTheTitleBarAndCtrlComma_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("home, the button") << "/" << false;
        QTest::newRow("home, Ctrl+,") << "/" << true;
        QTest::newRow("sign-in, the button") << "/auth/login" << false;
        QTest::newRow("sign-in, Ctrl+,") << "/auth/login" << true;
    }

    void theDialogOpensFromTheTitleBarAndCtrlComma()
    {
        QFETCH(QString, path);
        QFETCH(bool, byKeyboard);
        FakeServer server;
        server.setDefaultReply(ScriptedReply::json(200, emptyPage));
        auto app = openApp(server, path);
        QVERIFY(app);
        if (byKeyboard) {
            // The shortcut goes to the app window itself, so no field needs the focus for it to
            // work.
            QTest::keyClick(app.get(), Qt::Key_Comma, Qt::ControlModifier);
        } else {
            // Searched for below the current screen, so the button pressed belongs to the title
            // bar that screen shows.
            auto* right = app->router().currentScreen()->findChild<RightSide*>();
            QVERIFY(right);
            QVERIFY(right->addressButton()->isVisible());
            QCOMPARE(right->addressButton()->accessibleName(), QStringLiteral("Library address"));
            QTest::mouseClick(right->addressButton(), Qt::LeftButton);
        }
        // There is no wait here: the dialog must exist as soon as the press has been handled, and
        // only its visibility may take time.
        LibraryAddressDialog* dialog = openDialog(*app);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Library address"));
        QCOMPARE(dialog->addressEdit()->text(), server.apiRoot().toString());
        // A second press does not stack a second dialog.
        QTest::keyClick(app.get(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(app->findChildren<LibraryAddressDialog*>().size(), 1);
    }

    void keepingAnotherLibraryEndsTheSessionAndStartsOverThere()
    {
        // Two servers, so that what each library hears can be counted apart.
        FakeServer first;
        first.setDefaultReply(ScriptedReply::json(200, emptyPage));
        FakeServer second;
        second.setDefaultReply(ScriptedReply::json(200, emptyPage));
        // The session is stored before the app opens, so that it starts as this reader on the lend
        // screen and there is a token to lose.
        useSignedInReader();
        auto app = openApp(first, QStringLiteral("/lend"));
        QVERIFY(app);
        app->openLibraryAddress();
        LibraryAddressDialog* dialog = openDialog(*app);
        QVERIFY(dialog);
        // Typed without the last part: the dialog completes it.
        typeInto(dialog->addressEdit(), QStringLiteral("http://127.0.0.1:%1").arg(second.port()));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The dialog goes away once the check has passed and the address is kept. From here on
        // `dialog` may point to a destroyed object and must not be used.
        QTRY_VERIFY(!openDialog(*app));

        const QString secondRoot = second.apiRoot().toString();
        // Only host and port were typed, so equality with the full API root shows that the
        // completed address is the one stored.
        QCOMPARE(readStoredLibraryAddress().address, secondRoot);
        // The history must be the home screen alone: with the lend screen left in it, going back
        // would lead to a page of the ended session.
        QTRY_COMPARE(app->router().history(), QStringList{"/"});
        QTRY_COMPARE(cardTexts(app.get()).size(), 1);
        QVERIFY2(cardTexts(app.get()).first().contains(QLatin1String("Signed out")),
            qPrintable(cardTexts(app.get()).first()));
        QVERIFY(cardTexts(app.get()).first().contains(secondRoot));
        QVERIFY(!awaitTask(SharedKeyValue().getToken()));
        // The check, then the home screen's first page: both at the new library, neither with a token.
        QTRY_VERIFY(queriesTo(second, "/api/books").size() >= 2);
        // Every recorded request is looked at, not only those for books: a token issued by the
        // first library must not reach the second by any route.
        for (const RecordedRequest& request : second.requests())
            QVERIFY(!request.hasHeader("Authorization"));
        // The old library hears nothing more.
        const int before = first.requestCount();
        // That nothing arrives cannot be polled for, so the count is taken, a fixed time passes,
        // and the count must be the same.
        QTest::qWait(100);
        QCOMPARE(first.requestCount(), before);
        // The settings of the running app must have changed too, not only the stored address,
        // which would otherwise take effect at the next start.
        QCOMPARE(app->context().holders().settings().baseUrl.toString(), secondRoot);
    }

    // Two ways to fail: a server that answers with something other than a library's list, and a
    // port where no one answers. `said` is a part of the message expected in each case.
    void anAddressThatFailsItsCheckIsNotKept_data()
    {
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QString>("said");
        QTest::newRow("not a library") << true << "not as a library service";
        QTest::newRow("nothing there") << false << "refused";
    }

    void anAddressThatFailsItsCheckIsNotKept()
    {
        QFETCH(bool, answering);
        QFETCH(QString, said);
        FakeServer library;
        library.setDefaultReply(ScriptedReply::json(200, emptyPage));
        FakeServer other;
        other.setDefaultReply(ScriptedReply::json(404, "{}"));
        useSignedInReader();
        auto app = openApp(library);
        QVERIFY(app);
        app->openLibraryAddress();
        LibraryAddressDialog* dialog = openDialog(*app);
        // Nothing is expected to listen on port 9 of the local machine, so the connection is
        // refused at once. A service running there would make this row fail.
        const QString address = answering ? other.apiRoot().toString() : QStringLiteral("http://127.0.0.1:9/api/");
        typeInto(dialog->addressEdit(), address);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The end of the check is awaited before its message, so that a text shown while checking
        // is not taken for the outcome.
        QTRY_VERIFY(!dialog->isChecking());
        QTRY_VERIFY2(dialog->outcomeLabel()->text().contains(said), qPrintable(dialog->outcomeLabel()->text()));
        QVERIFY(dialog->isVisible());
        // Empty because `init` cleared it: opening the app on a given address does not store that
        // address.
        QCOMPARE(readStoredLibraryAddress().address, QString());
        QVERIFY(awaitTask(SharedKeyValue().getToken()));  // still signed in
        QCOMPARE(app->context().holders().settings().baseUrl, library.apiRoot());
    }

    void theAddressInUseSavedAgainChangesNothing()
    {
        FakeServer library;
        library.setDefaultReply(ScriptedReply::json(200, emptyPage));
        useSignedInReader();
        auto app = openApp(library);
        QVERIFY(app);
        // The home screen's own first request has to arrive before the record is cleared, or it
        // would be counted against the dialog below.
        QTRY_VERIFY(!queriesTo(library, "/api/books").isEmpty());
        library.clearRequests();
        app->openLibraryAddress();
        // Nothing is typed, so the field still holds the address the dialog was opened with.
        QTest::mouseClick(openDialog(*app)->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(*app));
        QTest::qWait(50);
        QVERIFY(awaitTask(SharedKeyValue().getToken()));
        // Zero means that not even a check was sent for an unchanged address.
        QCOMPARE(library.requestCount(), 0);
        QVERIFY(cardTexts(app.get()).isEmpty());
    }

    // The dialog stands in a plain window with its own callbacks, so the outside host is never
    // contacted. The first callback receives an address that is kept, the second replaces the
    // check.
    void anUnencryptedAddressElsewhereIsKeptOnlyAfterAWarning()
    {
        QWidget window;
        window.resize(900, 700);
        window.show();
        QList<QUrl> used;
        int checks = 0;
        auto* dialog = new LibraryAddressDialog(
            &window, {QUrl(QStringLiteral("http://127.0.0.1:8000/api/")), {}},
            [&](const QUrl& address, const QString&, const QList<QSslCertificate>&) { used.append(address); },
            [&](ServiceSettings) -> QCoro::Task<AddressCheck> {
                // The coroutine awaits nothing, so it runs to its end when called and the captured
                // references are still valid.
                ++checks;
                co_return AddressCheck{AddressCheck::Outcome::Library, QStringLiteral("A library service answers.")};
            });
        dialog->open();
        typeInto(dialog->addressEdit(), QStringLiteral("http://library.example.org/api/"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The check succeeds, yet the first press only warns. A local http address gets no such
        // warning: the test that keeps another library saves one with a single press.
        QTRY_VERIFY(dialog->outcomeLabel()->text().contains(QLatin1String("in the clear")));
        QVERIFY(used.isEmpty());
        // The second press, with the text unchanged, counts as consent.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_COMPARE(used, QList<QUrl>{QUrl(QStringLiteral("http://library.example.org/api/"))});
        // Each press runs the check again: two presses, two checks.
        QCOMPARE(checks, 2);
    }

    // A long outcome grows the dialog downwards: the fields above stay where they were
    // under the pointer, and on the smallest window the whole dialog, buttons included,
    // stays inside it.
    void aLongOutcomeMovesNothingAboveItAndStaysInTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("roomy") << QSize(900, 700);
        QTest::newRow("smallest window") << QSize(740, 480);
    }
    void aLongOutcomeMovesNothingAboveItAndStaysInTheWindow()
    {
        QFETCH(QSize, size);
        QWidget window;
        window.resize(size);
        window.show();
        // Save is pressed once and ends at the warning, so the callback for a kept address is not
        // needed and may be null.
        auto* dialog = new LibraryAddressDialog(&window, {QUrl(QStringLiteral("http://127.0.0.1:8000/api/")), {}},
            nullptr, [&](ServiceSettings) -> QCoro::Task<AddressCheck> {
                co_return AddressCheck{AddressCheck::Outcome::Library, QStringLiteral("A library service answers.")};
            });
        dialog->open();
        // The dialog slides in; places measured before the slide ends would differ for that reason
        // alone.
        QTest::qWait(QuestionDialog::slideMs + 100);
        typeInto(dialog->addressEdit(), QStringLiteral("http://library-of-the-far-north.example.org/api/"));
        // Places are taken in the dialog's own coordinates, so they can be compared with each
        // other and with its `rect()`.
        const auto placeOf = [dialog](QWidget* widget) { return widget->mapTo(dialog, QPoint(0, 0)); };
        const QPoint fieldBefore = placeOf(dialog->addressEdit());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->outcomeLabel()->text().contains(QLatin1String("in the clear")));
        // Gives the layout time to make room for the new text before anything is measured.
        QTest::qWait(100);
        const QRect buttons(placeOf(dialog->okButton()), dialog->okButton()->size());
        QVERIFY2(dialog->rect().contains(buttons),
            qPrintable(QStringLiteral("Save at %1, dialog %2 high").arg(buttons.bottom()).arg(dialog->height())));
        QVERIFY(dialog->rect().contains(QRect(placeOf(dialog->outcomeLabel()), dialog->outcomeLabel()->size())));
        // Only the roomy window has space to grow downwards. On the small one the fields may
        // shift, so there only staying inside is asked for.
        if (size.height() >= 700)
            QCOMPARE(placeOf(dialog->addressEdit()), fieldBefore);
    }

    // An outcome of many lines on the smallest window: the panel stays inside the
    // window with Save and Cancel in view, and the part above them scrolls to the outcome.
    void aLongOutcomeScrollsOnTheSmallestWindow()
    {
        QWidget window;
        window.resize(740, 480);
        window.show();
        QString cause;
        // Twelve times 53 characters gives 636, far more than fits on one line of the panel.
        for (int i = 0; i < 12; ++i)
            cause += QStringLiteral("The certificate names another host than the address. ");
        auto* dialog = new LibraryAddressDialog(&window, {QUrl(QStringLiteral("http://127.0.0.1:8000/api/")), {}},
            nullptr, [&](ServiceSettings) -> QCoro::Task<AddressCheck> {
                co_return AddressCheck{AddressCheck::Outcome::Certificate, cause};
            });
        dialog->open();
        QTest::qWait(QuestionDialog::slideMs + 100);
        typeInto(dialog->addressEdit(), QStringLiteral("https://library.example.org/api/"));
        // The check button shows the outcome without trying to keep the address, so the null
        // callback is not reached.
        QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->outcomeLabel()->text(), cause);
        QTest::qWait(100);
        const auto rectOf
            = [dialog](QWidget* widget) { return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()); };
        // Proves that the text really wraps over more than three lines; with a short label the
        // checks below would pass without testing anything.
        QVERIFY(dialog->outcomeLabel()->height() > 3 * dialog->outcomeLabel()->fontMetrics().height());
        QVERIFY(dialog->rect().contains(rectOf(dialog->panel())));
        QVERIFY(dialog->rect().contains(rectOf(dialog->okButton())));
        QVERIFY(dialog->rect().contains(rectOf(dialog->cancelButton())));
        QScrollArea* scroll = dialog->scrollArea();
        // A maximum above zero means the content is taller than the viewport, so there is
        // something to scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The outcome's last line is in view.
        const QRect outcome = rectOf(dialog->outcomeLabel());
        const QRect shown = rectOf(scroll->viewport());
        // Only the bottom left corner is tested, because the outcome may be taller than the
        // viewport and then could not be wholly in view.
        QVERIFY2(shown.contains(QPoint(outcome.left(), outcome.bottom())),
            qPrintable(QStringLiteral("outcome ends at %1, the scrolled part shows %2..%3")
                           .arg(outcome.bottom())
                           .arg(shown.top())
                           .arg(shown.bottom())));
        // The fields above are reached by scrolling back.
        scroll->verticalScrollBar()->setValue(0);
        // The viewport stays in place while its content moves, so `shown` is still right; the
        // field's rectangle is measured anew.
        QVERIFY(shown.contains(rectOf(dialog->addressEdit())));
    }

    void aRefusedAddressIsSaidBeforeAnythingIsSent()
    {
        QWidget window;
        window.resize(900, 700);
        window.show();
        int checks = 0;
        auto* dialog = new LibraryAddressDialog(&window, {QUrl(QStringLiteral("http://127.0.0.1:8000/api/")), {}},
            nullptr, [&](ServiceSettings) -> QCoro::Task<AddressCheck> {
                ++checks;
                co_return AddressCheck{};
            });
        dialog->open();
        typeInto(dialog->addressEdit(), QStringLiteral("library.example.org/books"));
        QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
        // Read without waiting: the address is judged during the click, before any check is
        // started.
        QVERIFY(dialog->outcomeLabel()->text().contains(QLatin1String("must start with http:// or https://")));
        // The field for the certificate file is filled while the address is still wrong. The
        // address is then corrected, so that the missing file is the only thing left to refuse.
        typeInto(dialog->caFileEdit(), QStringLiteral("/nonexistent/ca.pem"));
        typeInto(dialog->addressEdit(), QStringLiteral("https://library.example.org/api/"));
        QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
        QVERIFY(dialog->outcomeLabel()->text().contains(QLatin1String("/nonexistent/ca.pem")));
        // Neither refusal got as far as the check.
        QCOMPARE(checks, 0);
    }

    void homeOffersTheDialogWhenTheCatalogueCannotBeHad()
    {
        // The app starts on an address where no one answers, so the home screen's first request
        // fails.
        auto app = openApp(QUrl(QStringLiteral("http://127.0.0.1:9/api/")));
        QVERIFY(app);
        Home* home = current<Home>(*app);
        QVERIFY(home);
        // The message area appears only after the request has failed, hence the wait before the
        // button is looked for.
        QTRY_COMPARE(home->area(), Home::Area::Message);
        auto* offer = home->findChild<QPushButton*>(QStringLiteral("openLibraryAddress"));
        QVERIFY(offer);
        QTRY_VERIFY(offer->isVisible());
        QTest::mouseClick(offer, Qt::LeftButton);
        QVERIFY(openDialog(*app));
    }
};

// Makes the application object and runs the slots. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestLibraryAddressDialog)
#include "tst_library_address_dialog.moc"
