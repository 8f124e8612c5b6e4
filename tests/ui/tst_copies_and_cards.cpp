// The copies of a book in its edit form and the card number in the user form, against
// the fake server: shown only by a library that offers circulation, each change sent
// as the library expects, its refusal shown, and the book's quantity kept with the copies.
#include "app/my_app.h"
#include "app_under_test.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/pages/admin/books/copies_panel.h"
#include "ui/pages/admin/books/label_copies_window.h"
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/admin/list/list_tool_row.h"
#include "ui/print/page_run.h"
#include "ui/print/print_job_dialog.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/dialog/question_dialog.h"

#include "core/form/form_group.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <ranges>

namespace {

// The answer to the question of what the library offers. A test that hands it to setCapabilities,
// directly or through answeredAfter, has a library with circulation; without that call the fake
// answers the question with 404.
const QByteArray offered = R"({"data":{"circulation":1}})";

// A library that offers circulation and says so `ms` after it is asked.
ScriptedReply answeredAfter(int ms)
{
    ScriptedReply reply = ScriptedReply::json(200, offered);
    reply.delayMs = ms;
    return reply;
}

// One user without the surrounding data key, so that a list reply can put the record in an array
// and a form reply can put it directly under data.
const QByteArray ann = R"({"id":9,"name":"Ann","email":"ann@x.io","address":"Elm 1",)"
                       R"("role":{"id":2,"name":"user"},"card":"P0000009"})";

// The lend is pasted in as raw JSON, so the default gives a bare null and not a quoted word. The
// id is 1 for all copies made here; only the barcode tells them apart, and the paths and rows the
// tests check go by it.
QByteArray copyJson(const char* barcode, const char* status, const QByteArray& lend = "null")
{
    return QByteArray(R"({"id":1,"barcode":")") + barcode
        + R"(","book":{"id":1,"title":"Dune","slug":"dune"},"status":")" + status + R"(","shelf":"A3","lend":)" + lend
        + "}";
}

// The total is counted from the list, so it cannot drift from the copies given: two copies give
// total_records 2 and one page, no copies give 0 and an empty array.
QByteArray copiesPage(const QList<QByteArray>& copies)
{
    return R"({"data":{"current_page":1,"total_page":1,"total_records":)" + QByteArray::number(copies.size())
        + R"(,"data":[)" + copies.join(',') + "]}}";
}

// The quantity stays 2 in this record whatever happens to the copies. When a test sees the form's
// quantity turn to 1, the number therefore cannot have come from reading the book again.
const QByteArray book
    = R"({"data":{"id":1,"title":"Dune","slug":"dune","quantity":2,"published_at":"2020-01-02T00:00:00.000000Z"}})";
// A copy with a reader and a due date. It is on loan, so the form shows it with both filled in and
// offers none of the actions that change a copy.
const QByteArray lentCopy = copyJson("C000002", "on_loan",
    R"({"id":5,"user":{"id":7,"name":"Ada Reader"},"start_date":"2027-01-01","due_date":"2027-03-12"})");

// The book form's library: the book, then its copies as they are now.
struct CopiesLibrary {
    // Taken by answer() for as long as it builds a reply, and by a test that replaces the copies
    // while the app is open, so that a request sees either the old list or the new one and not a
    // half-changed one.
    std::mutex mutex;
    QList<QByteArray> copies{copyJson("C000001", "available"), lentCopy};
    // The reply to whatever is neither the book nor the reading of its copies: adding, marking and
    // removing a copy all get it. A test that expects another outcome puts its own reply here
    // before it acts.
    ScriptedReply change = ScriptedReply::json(200, R"({"data":)" + copyJson("C000001", "lost") + "}");

    // The method decides between two requests on the same path: GET on the book's copies returns
    // the list, while POST there falls through to the prepared change. The book's own path is
    // answered alike for each method.
    ScriptedReply answer(const RecordedRequest& request)
    {
        std::lock_guard lock(mutex);
        if (request.path == "/api/admin/books/dune")
            return ScriptedReply::json(200, book);
        if (request.path == "/api/admin/books/dune/copies" && request.method == "GET")
            return ScriptedReply::json(200, copiesPage(copies));
        return change;
    }
};

}  // namespace

// Each test sets the fake's replies first, then opens the app at a path, acts on the widgets and
// compares both what is shown and what the server recorded. The answers arrive through the event
// loop, so what depends on one is waited for with the QTRY macros, and only then are the plain
// comparisons made.
class CopiesAndCardsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MyApp> app;
    CopiesLibrary library;

    // Null while another kind of screen is current, so a wait that spans a change of screen must
    // test form() before it reads a field. The pointer is looked up anew at each call and so
    // follows the navigation.
    AdminFormScreen* form() const { return qobject_cast<AdminFormScreen*>(app->router().currentInnerScreen()); }
    // Null without a form and also when the form has no copies panel. The tests use that second
    // case to tell whether the library offers circulation. button() below does not check for it,
    // so wait for the panel first.
    CopiesPanel* panel() const { return form() ? form()->findChild<CopiesPanel*>() : nullptr; }
    QPushButton* button(const char* name) const { return panel()->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString text(const char* control) const { return form()->form()->control(QString::fromLatin1(control))->text(); }

    void openBook()
    {
        // The responder is in place before the app opens, because opening at the book's path
        // already asks for the book. The capabilities have to be set earlier still, by the test
        // itself, before it calls this helper.
        server->setResponder([this](const RecordedRequest& request) { return library.answer(request); });
        app = uitest::openApp(*server, QStringLiteral("/admin/books/dune"));
        QVERIFY(app);
        QTRY_COMPARE(text("book_title"), QStringLiteral("Dune"));
    }
    // The text of the PDF the print window's job makes.
    static QString pdfText(const PrintJobDialog& dialog)
    {
        // The directory and the PDF in it go away when the function returns, so the text is read
        // out completely before that.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        // The document of the dialog's own job is run into a PDF writer in place of a printer, so
        // the pages checked are the ones the dialog would print.
        PageRun run(dialog.job().document(), std::make_shared<QPdfWriter>(file));
        // A run that fails gives an empty text, and the callers' searches for names and barcodes
        // then fail too.
        if (!run.runToEnd())
            return {};
        // Needs the pdftotext program on the path of the machine that runs the tests. The dash as
        // output file makes it write the text to standard output, which is collected once the
        // program has ended or 30 seconds have passed.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        pdftotext.waitForFinished(30000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    // The form's field whose label reads `label`.
    QWidget* fieldLabelled(const char* label) const
    {
        // Only the start of the label has to match, so anything the form writes after the name
        // does no harm. The label's parent is returned because it is the whole field whose place
        // and visibility matter; null means no such field yet, which a test can wait on.
        for (auto* shown : form()->findChildren<QLabel*>(QStringLiteral("fieldLabel")))
            if (shown->text().startsWith(QLatin1String(label)))
                return shown->parentWidget();
        return nullptr;
    }
    // Walks the recorded requests from the newest back and skips the reads, since the app may well
    // load something again after it has sent a change. When nothing but GETs was sent, the result
    // is an empty record, and its empty method is how a test proves that no change went out.
    RecordedRequest lastChange() const
    {
        for (const RecordedRequest& r : server->requests() | std::views::reverse)
            if (r.method != "GET")
                return r;
        return {};
    }

private Q_SLOTS:
    void initTestCase() { useEmptySessionStore(); }
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The library lives as long as the test object, not as long as one test, so the list that
        // an earlier test replaced is put back here.
        library.copies = {copyJson("C000001", "available"), lentCopy};
    }
    void cleanup()
    {
        // The app goes before the server it talks to, so that it is not left running against a
        // server that no longer exists.
        app.reset();
        server.reset();
    }

    void theBookFormListsItsCopies()
    {
        server->setCapabilities(ScriptedReply::json(200, offered));
        openBook();
        // Two answers are awaited at once: the one on capabilities, which brings the panel, and
        // the list of copies, which fills it. Testing the panel first keeps the row count from
        // being read through a null pointer.
        QTRY_VERIFY(panel() && panel()->table()->rowCount() == 2);
        QTableWidget* table = panel()->table();
        auto row = [table](int r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells.append(table->item(r, c)->text());
            return cells;
        };
        // The status available is shown in words, and a null lend leaves the reader and the due
        // date as empty cells. In the next row on_loan becomes On loan and 2027-03-12 becomes 12
        // March 2027.
        QCOMPARE(row(0), (QStringList{"C000001", "On the shelf", "A3", "", ""}));
        QCOMPARE(row(1), (QStringList{"C000002", "On loan", "A3", "Ada Reader", "12 March 2027"}));
        // A copy on loan can be neither marked nor removed.
        table->selectRow(1);
        for (const char* name : {"copyLost", "copyRepair", "copyAvailable", "copyRemove"})
            QVERIFY2(!button(name)->isEnabled(), name);
        table->selectRow(0);
        QVERIFY(button("copyLost")->isEnabled());
        QVERIFY(button("copyRemove")->isEnabled());
        // The copy is on the shelf already, so making it available is the one change of status
        // that has nothing to do.
        QVERIFY(!button("copyAvailable")->isEnabled());
    }

    void markingACopyLostSendsItAndTheQuantityFollows()
    {
        server->setCapabilities(ScriptedReply::json(200, offered));
        openBook();
        QTRY_VERIFY(panel() && panel()->table()->rowCount() == 2);
        QCOMPARE(text("book_quantity"), QStringLiteral("2"));
        {
            // The new list is put in before the click, so that a reading of the copies after the
            // change already finds the copy lost, as it would in a real library.
            std::lock_guard lock(library.mutex);
            library.copies = {copyJson("C000001", "lost"), lentCopy};
        }
        panel()->table()->selectRow(0);
        QTest::mouseClick(button("copyLost"), Qt::LeftButton);
        QTRY_COMPARE(panel()->table()->item(0, 1)->text(), QStringLiteral("Lost"));
        const RecordedRequest sent = lastChange();
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QByteArray("/api/admin/copies/C000001"));
        // The whole body is compared, so the change may carry the status and nothing else of the
        // copy.
        QCOMPARE(sent.body, QByteArray(R"({"status":"lost"})"));
        // Saving the form now must not bring the lost copy back.
        QTRY_COMPARE(text("book_quantity"), QStringLiteral("1"));
        // The selection is still on the marked copy after the change, so the reader of the table
        // can go on with the same row.
        QCOMPARE(panel()->table()->selectedItems().first()->row(), 0);
    }

    void addingACopySendsTheBarcodeOrNoneAndShowsARefusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("given barcode") << "C000009" << QByteArray(R"({"barcode":"C000009"})")
                                       << ScriptedReply::json(
                                              201, R"({"data":)" + copyJson("C000009", "available") + "}")
                                       << QString();
        // Two blanks count as no barcode. The body is then an empty object without a barcode key,
        // which leaves it to the library to make one, here C000003.
        QTest::newRow("made barcode") << "  " << QByteArray("{}")
                                      << ScriptedReply::json(
                                             201, R"({"data":)" + copyJson("C000003", "available") + "}")
                                      << QString();
        // The barcode goes out in small letters just as it was typed; the capital form appears
        // only in the library's message. The refusal is a 422 with its text under the field's
        // name, and that text is what the panel must show.
        QTest::newRow("taken barcode")
            << "c000001" << QByteArray(R"({"barcode":"c000001"})")
            << ScriptedReply::json(422, R"({"error":{"barcode":["The barcode C000001 is taken by another copy."]}})")
            << QStringLiteral("The barcode C000001 is taken by another copy.");
    }
    void addingACopySendsTheBarcodeOrNoneAndShowsARefusal()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, body);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        server->setCapabilities(ScriptedReply::json(200, offered));
        library.change = reply;
        openBook();
        QTRY_VERIFY(panel() && panel()->table()->rowCount() == 2);
        QTest::keyClicks(panel()->barcodeField(), typed);
        // Return in the field is enough to send the copy; no button is pressed.
        QTest::keyClick(panel()->barcodeField(), Qt::Key_Return);
        QTRY_VERIFY(lastChange().method == "POST");
        // The same path serves the listing, so only the wait for POST above shows that this is the
        // adding of a copy.
        QCOMPARE(lastChange().path, QByteArray("/api/admin/books/dune/copies"));
        QCOMPARE(lastChange().body, body);
        if (message.isEmpty()) {
            // A cleared field is the sign that the copy was accepted. The row with two blanks also
            // depends on this, because blanks left in the field would not count as empty.
            QTRY_VERIFY(panel()->barcodeField()->text().isEmpty());
            // isVisibleTo asks whether the label is hidden within the panel, whatever the state of
            // the window around it.
            QVERIFY(!panel()->messageLabel()->isVisibleTo(panel()));
        } else {
            QTRY_COMPARE(panel()->messageLabel()->text(), message);
            QVERIFY(panel()->messageLabel()->isVisibleTo(panel()));
            QCOMPARE(panel()->barcodeField()->text(), typed);  // to be mended, not typed again
        }
        // init() restores the copies but not this reply, so the test puts the usual one back for
        // those that follow.
        library.change = ScriptedReply::json(200, R"({"data":)" + copyJson("C000001", "lost") + "}");
    }

    void removingAFreeCopyAsksFirst()
    {
        server->setCapabilities(ScriptedReply::json(200, offered));
        library.change = ScriptedReply::json(204, "");
        openBook();
        QTRY_VERIFY(panel() && panel()->table()->rowCount() == 2);
        panel()->table()->selectRow(0);
        QTest::mouseClick(button("copyRemove"), Qt::LeftButton);
        QuestionDialog* dialog = nullptr;
        // The search is repeated at each try, since the dialog may not exist yet when the click
        // returns; it must also be visible before its button is pressed.
        QTRY_VERIFY((dialog = app->findChild<QuestionDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("Do you want to remove the copy C000001?"));
        // Asking must come before sending: with the question still open no change has been
        // recorded, so the method is empty.
        QCOMPARE(lastChange().method, QByteArray());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_COMPARE(lastChange().method, QByteArray("DELETE"));
        QCOMPARE(lastChange().path, QByteArray("/api/admin/copies/C000001"));
        library.change = ScriptedReply::json(200, R"({"data":)" + copyJson("C000001", "lost") + "}");
    }

    void aLibraryWithoutCirculationShowsNoCopiesAndNoCard()
    {
        openBook();  // the fake answers the capability question with 404
        QTRY_VERIFY(server->capabilityQuestions() >= 1);
        // That something does not appear cannot be waited for. Once the question has been asked,
        // this pause gives the answer time to arrive and the form time to act on it before the
        // panel is looked for.
        QTest::qWait(100);
        QVERIFY(!panel());
        // Hiding the panel is not enough; the form must not even ask such a library for copies.
        for (const RecordedRequest& r : server->requests())
            QVERIFY2(!r.path.endsWith("/copies"), r.path.constData());

        server->setResponder([](const RecordedRequest&) {
            return ScriptedReply::json(200,
                R"({"data":{"id":9,"name":"Ann","email":"ann@x.io","address":"Elm 1","role":{"id":2,"name":"user"}}})");
        });
        app->router().navigateTo(QStringLiteral("/admin/users/9"));
        // The name is waited for as well as the form, so that Save is pressed on the loaded user
        // and not on empty fields.
        QTRY_VERIFY(form() && text("name") == QStringLiteral("Ann"));
        QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(lastChange().method == "PUT");
        // The key itself must be absent. An empty card in the body would already name a field that
        // this library did not send.
        QVERIFY2(!lastChange().body.contains("\"card\""), lastChange().body.constData());
    }

    // The library may answer what it offers after the list has opened: the Card column
    // comes with the answer.
    void theUserListShowsCardsWhereTheLibraryHasThem_data()
    {
        QTest::addColumn<bool>("circulation");
        QTest::addColumn<int>("answerAfterMs");
        QTest::newRow("circulation") << true << 0;
        // 800 ms is meant to let the list open before the answer, so the column has to be added to
        // a table already shown.
        QTest::newRow("circulation answered after the list") << true << 800;
        QTest::newRow("none") << false << 0;
    }
    void theUserListShowsCardsWhereTheLibraryHasThem()
    {
        QFETCH(bool, circulation);
        QFETCH(int, answerAfterMs);
        if (circulation)
            server->setCapabilities(answeredAfter(answerAfterMs));
        server->setResponder([](const RecordedRequest&) {
            return ScriptedReply::json(
                200, R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":[)" + ann + "]}}");
        });
        app = uitest::openApp(*server, QStringLiteral("/admin/users"));
        QVERIFY(app);
        AdminListPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<AdminListPage*>(app->router().currentInnerScreen())));
        // The model is asked of the view at each use, so the test holds on to none that the page
        // might replace.
        const auto model = [page] { return page->table()->view()->model(); };
        const auto cardColumn = [model] {
            for (int c = 0; c < model()->columnCount(); ++c)
                if (model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Card"))
                    return c;
            return -1;
        };
        // Counted exactly: opening the list may ask the library once and no more.
        QTRY_VERIFY(server->capabilityQuestions() == 1);
        // Without circulation this holds at once, as the column is absent from the start. With it
        // the wait runs up to ten seconds, well beyond the longest delay of 800 ms.
        QTRY_COMPARE_WITH_TIMEOUT(cardColumn() >= 0, circulation, 10000);
        QTRY_COMPARE(model()->rowCount(), 1);
        QVERIFY(page->table()->isVisible());
        if (circulation)
            QCOMPARE(model()->index(0, cardColumn()).data().toString(), QStringLiteral("P0000009"));
    }

    void theBooksListOffersLabelsForTheSearchShown_data()
    {
        QTest::addColumn<bool>("circulation");
        QTest::newRow("circulation") << true;
        QTest::newRow("none") << false;
    }
    void theBooksListOffersLabelsForTheSearchShown()
    {
        QFETCH(bool, circulation);
        if (circulation)
            server->setCapabilities(ScriptedReply::json(200, offered));
        server->setResponder([](const RecordedRequest&) {
            return ScriptedReply::json(
                200, R"({"data":{"current_page":1,"total_page":1,"total_records":0,"data":[]}})");
        });
        // The app starts on the users, so that the library's answer is already in when the books
        // list is built. The short pause after the question is counted leaves time for the reply.
        app = uitest::openApp(*server, QStringLiteral("/admin/users"));
        QVERIFY(app);
        QTRY_VERIFY(server->capabilityQuestions() == 1);
        QTest::qWait(50);
        app->router().navigateTo(QStringLiteral("/admin/books"));
        AdminListPage* page = nullptr;
        // Both lists are the same type of page, so the cast alone could still find the users list;
        // the object name tells that the books have taken its place.
        QTRY_VERIFY((page = qobject_cast<AdminListPage*>(app->router().currentInnerScreen()))
            && page->objectName() == QStringLiteral("AdminBook"));
        // The button exists in both rows of the data; what differs is whether the tool row offers
        // it.
        QVERIFY(page->printLabelsButton());
        QCOMPARE(page->toolRow()->isOffered(page->printLabelsButton()), circulation);
        if (!circulation)
            return;
        page->searchBox()->setText(QStringLiteral("dune"));
        QTest::mouseClick(page->printLabelsButton(), Qt::LeftButton);
        LabelCopiesWindow* labels = nullptr;
        QTRY_VERIFY((labels = app->findChild<LabelCopiesWindow*>()) && labels->isVisible());
        QCOMPARE(labels->searchField()->text(), QStringLiteral("dune"));
        // The window takes over the text searched for and also has the search chosen, so the
        // labels would be for the books found and not for another choice.
        QVERIFY(labels->choiceButton(LabelCopiesWindow::Choice::Search)->isChecked());
        labels->close();
    }

    // The library may say what it offers only after the form has loaded the user: the
    // field then appears in its place, not after the Save button, and is sent.
    void theUserFormShowsAndSendsTheCardNumber_data()
    {
        QTest::addColumn<int>("answerAfterMs");
        QTest::newRow("offers known at once") << 0;
        QTest::newRow("offers answered after the form") << 800;
    }
    void theUserFormShowsAndSendsTheCardNumber()
    {
        QFETCH(int, answerAfterMs);
        server->setCapabilities(answeredAfter(answerAfterMs));
        server->setResponder(
            [](const RecordedRequest&) { return ScriptedReply::json(200, R"({"data":)" + ann + "}"); });
        app = uitest::openApp(*server, QStringLiteral("/admin/users/9"));
        QVERIFY(app);
        QTRY_VERIFY(form() && text("name") == QStringLiteral("Ann"));
        QTRY_VERIFY_WITH_TIMEOUT(fieldLabelled("Card number"), 10000);
        QWidget* card = fieldLabelled("Card number");
        // The height is measured in the form's own coordinates, since fields and button may have
        // different parents and their plain positions could not be compared.
        const auto top = [this](const QWidget* w) { return w->mapTo(form(), QPoint()).y(); };
        // Waited for, because a field that was just added gets its place only when the layout has
        // run.
        QTRY_VERIFY(card->isVisible() && top(card) < top(form()->saveButton()));
        QVERIFY(top(card) > top(fieldLabelled("Address")));
        QCOMPARE(text("card"), QStringLiteral("P0000009"));
        // The blanks around the number must be gone in the body: " LIB-42 " is sent as "LIB-42".
        form()->form()->control(QStringLiteral("card"))->setValue(QStringLiteral(" LIB-42 "));
        QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(lastChange().method == "PUT");
        QCOMPARE(lastChange().path, QByteArray("/api/admin/users/9"));
        QVERIFY2(lastChange().body.contains(R"("card":"LIB-42")"), lastChange().body.constData());
    }

    // From the form to the paper: the print window's job makes the labels of the book's copies.
    void theBookFormPrintsItsCopiesLabels()
    {
        server->setCapabilities(ScriptedReply::json(200, offered));
        openBook();
        QTRY_VERIFY(panel() && panel()->table()->rowCount() == 2);
        QVERIFY(panel()->printLabelsButton()->isEnabled());
        QTest::mouseClick(panel()->printLabelsButton(), Qt::LeftButton);
        auto* dialog = app->findChild<PrintJobDialog*>();
        QVERIFY(dialog);
        // The copy on loan gets its label like the other, so two copies make two labels.
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("2 labels on 1 page"));
        const QString text = pdfText(*dialog);
        for (const char* expected : {"C000001", "C000002", "Dune", "A3"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        dialog->close();
    }

    void theUserFormPrintsTheCard()
    {
        server->setCapabilities(ScriptedReply::json(200, offered));
        server->setResponder(
            [](const RecordedRequest&) { return ScriptedReply::json(200, R"({"data":)" + ann + "}"); });
        app = uitest::openApp(*server, QStringLiteral("/admin/users/9"));
        QVERIFY(app);
        QTRY_COMPARE(text("card"), QStringLiteral("P0000009"));
        // The button comes with the card field, when the library has said it has cards.
        QPushButton* print = nullptr;
        // The button is searched for again at each try and only then clicked, since it may come
        // later than the user's fields.
        QTRY_VERIFY((print = form()->findChild<QPushButton*>(QStringLiteral("printCard"))));
        QTest::mouseClick(print, Qt::LeftButton);
        auto* dialog = app->findChild<PrintJobDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("1 card on 1 page"));
        const QString text = pdfText(*dialog);
        QVERIFY(text.contains(QStringLiteral("Ann")));
        QVERIFY(text.contains(QStringLiteral("P0000009")));
        dialog->close();
    }
};

QTEST_MAIN(CopiesAndCardsTest)
#include "tst_copies_and_cards.moc"
