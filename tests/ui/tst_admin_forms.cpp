// The administration create and edit forms in the real window, against the
// scriptable fake service: what each form sends, how it fills, and what it refuses.
#include "app/my_app.h"
#include "app_under_test.h"
#include "core/form/custom_form_control.h"
#include "fake_server.h"
#include "models/json.h"
#include "routes/router.h"
#include "screen_test.h"
#include "session_fixture.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/books/book_fields.h"
#include "ui/pages/admin/category/name_form_kinds.h"
#include "ui/pages/admin/form/admin_form_screen.h"
#include "ui/pages/admin/lend/lend_fields.h"
#include "ui/pages/admin/user/user_fields.h"
#include "ui/widgets/appbar/admin_appbar.h"
#include "ui/widgets/custom_field/custom_search_field.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/support/busy_overlay.h"

#include "routes/sidebar_controller.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/sidebar/sidebar.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// A bare member, not a whole JSON value: it has no braces of its own, so a caller splices it in as
// the last member of an object and supplies the closing "}}" itself.
const QByteArray noBooks = R"("books":{"current_page":1,"total_page":1,"total_records":0,"data":[]})";

// Wraps records in the paged answer that the lists and selects read. The text goes in verbatim, so
// several records are passed already joined by commas, and total_records stays 1 however many
// there are.
QByteArray page(const QByteArray& records)
{
    return R"({"data":{"current_page":1,"total_page":1,"total_records":1,"data":[)" + records + "]}}";
}

// The texts of the message cards and snackbars on screen.
QString messagesOn(QWidget* window)
{
    // One joined string lets a test look for a heading and for its message with contains(), and
    // gives a failed check the whole text to print.
    return uitest::cardTexts(window).join(QStringLiteral(" | "));
}

// The body's parts as "name=value" (file parts as "name@filename=bytes"), in order,
// after checking that the body is well framed by its boundary.
QStringList multipartParts(const RecordedRequest& request)
{
    // The 9 is the length of "boundary=". Everything after it is taken as the boundary, so this
    // relies on the boundary being the last parameter of the header and standing there without
    // quotes.
    const QByteArray contentType = request.header("Content-Type");
    const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
    QStringList parts;
    const QByteArray body = request.body;
    // The closing line is checked before any part is read. The marker returned here equals no
    // expected part list, so a body that breaks off shows up as a failed comparison and not as a
    // shorter list.
    if (!body.endsWith("--" + boundary + "--\r\n"))
        return {QStringLiteral("<badly closed>")};
    qsizetype at = 0;
    // The line break belongs to the delimiter. The closing line has "--" after the boundary
    // instead, so it does not match and the loop ends there.
    const QByteArray delimiter = "--" + boundary + "\r\n";
    while (body.mid(at, delimiter.size()) == delimiter) {
        at += delimiter.size();
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", at);
        const QByteArray headers = body.mid(at, headerEnd - at);
        // The search starts at the first byte of the value, directly after the blank line. For an
        // empty value the next delimiter begins right there, so next equals headerEnd + 4 and the
        // value has length 0; the row with the emptied ISBN depends on this.
        const qsizetype next = body.indexOf("\r\n--" + boundary, headerEnd + 4);
        const QByteArray value = body.mid(headerEnd + 4, next - headerEnd - 4);
        // The whole header block is kept, so a changed file name or an added header fails the
        // comparison as well. Latin-1 turns each byte into exactly one character, which lets the
        // bytes of a picture be compared as text without loss.
        parts.append(QString::fromLatin1(headers) + QStringLiteral(" => ") + QString::fromLatin1(value));
        // Skips only the line break before the next "--", so that the loop condition finds the
        // delimiter exactly at this position.
        at = next + 2;
    }
    return parts;
}

// Builds what multipartParts() gives for a part whose only header is its Content-Disposition. A
// file part carries a second header line and has to be spelled out by the test.
QString textPart(const char* name, const QString& value)
{
    return QStringLiteral("Content-Disposition: form-data; name=\"%1\" => %2").arg(QLatin1String(name), value);
}

// Comparing serialised text makes a failed QCOMPARE print both values, and it tells types apart:
// the number 3 dumps as 3, the string as "3" with its quotes, so an id sent as text does not pass.
QString dump(const Json& json)
{
    return QString::fromStdString(json.dump());
}

Json jsonBody(const RecordedRequest& request)
{
    return Json::parse(request.body.toStdString());
}

}  // namespace

// A test queues replies, opens the window at a path, works the form through its named controls and
// then looks at what the server recorded. Several tests compare requestCount() with 0 or 1, so
// they need a server that has counted nothing when the row begins. The temporary directory lives
// as long as the test object, which keeps the paths of picked files valid while a form reads them.
class AdminFormsTest : public uitest::ScreenTest {
    Q_OBJECT

    QTemporaryDir files;

    // The reply to a request that a screen makes on opening has to be queued before this call. The
    // height is fixed at 800; a test that needs another one calls uitest::openApp itself.
    void openAt(const QString& path, int width = 1280)
    {
        app = uitest::openApp(*server, path, QSize(width, 800));
        QVERIFY(app);
    }

    // Asked of the router anew at each call, because navigation changes the current screen. The
    // cast gives null when that is no administration form, such as the list after a save, so
    // control() and messageOf() may be used only while a form is shown.
    AdminFormScreen* screen() const { return qobject_cast<AdminFormScreen*>(app->router().currentInnerScreen()); }
    FormControl* control(const QString& name) const { return screen()->form()->control(name); }
    // Reads the message from the field widget, so it tests what the user would see. A name without
    // a field gives a text that is not empty, so that a misspelt name cannot pass as a field
    // without a message.
    QString messageOf(const QString& controlName) const
    {
        for (auto* field : screen()->findChildren<FieldShell*>())
            if (field->control()->name() == controlName)
                return field->message();
        return QStringLiteral("<no field %1>").arg(controlName);
    }
    bool busy() const { return app->busyOverlay().isVisible(); }
    // Gives null when the screen has no select for that control, so callers verify the result
    // before they open its menu.
    CustomSearchField* selectNamed(const QString& controlName) const
    {
        for (auto* field : screen()->findChildren<CustomSearchField*>())
            if (field->control()->name() == controlName)
                return field;
        return nullptr;
    }

    // Saves and expects the service to be asked once, answering with `reply`.
    RecordedRequest saveAnswered(const QByteArray& reply, int status = 200)
    {
        // Taken before the click, because the index of the save's own request is the number of
        // requests already made. With one load request behind it, before is 1 and the save is
        // requests().at(1).
        const int before = server->requestCount();
        // Queued ahead of the click, so that the answer is ready whenever the form's request
        // arrives.
        server->enqueue(ScriptedReply::json(status, reply));
        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        // After a success the list page it returns to asks for its own first page too.
        [&] { QTRY_VERIFY(server->requestCount() >= before + 1); }();
        // Indexed and not read as the last request, since the list page may have added its own by
        // now. The wait above stands in a lambda because QTRY_VERIFY leaves with a plain return,
        // which a function that returns a value cannot contain.
        return server->requests().at(before);
    }

    // Writes into the temporary directory and returns the full path. The QFILE object closes on
    // leaving the function, so the bytes are on disk before a form opens the file. Writing the
    // same name again replaces the earlier content, which lets several rows use "c.png".
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // A real 1 x 1 PNG.
    static QByteArray tinyPng()
    {
        return QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    }

    // A real 2 x 2 BMP.
    static QByteArray bmp()
    {
        // Encoded by Qt itself, so the picture is intact, and a form that refuses it does so for
        // its kind and not because it is damaged.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return buffer.data();
    }

private Q_SLOTS:
    // Two rows for each of the three kinds of name. An empty loaded column marks a create screen,
    // and nameForms() takes its branches from that alone.
    void nameForms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("loaded");  // the record an edit screen loads
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("requestPath");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("listPath");

        // The body is compared byte by byte, so the order of the keys counts, and the fields the
        // form does not show must go out as null. Publishers send the same keys as categories;
        // authors have no created_at and updated_at, hence the second text.
        const QByteArray category
            = R"({"id":null,"name":"Poetry","slug":null,"books":null,"created_at":null,"updated_at":null})";
        const QByteArray author = R"({"id":null,"name":"Poetry","slug":null,"books":null})";
        // The slug matches the last segment of the edit paths while the id is 4, so the expected
        // request path shows that the record is addressed by its slug and not by its id.
        const QByteArray loaded = R"({"data":{"id":4,"name":"Stored name","slug":"stored",)" + noBooks + "}}";
        // A plain literal streamed into a row is stored as a QString. The QByteArray columns
        // therefore need the explicit wrapping, or Qt Test stops at the mismatch with the column's
        // type.
        QTest::newRow("CreateCategory") << "/admin/categories/create" << QByteArray() << "Add Category to Library"
                                        << "category_name" << QByteArray("POST") << QByteArray("/api/admin/categories")
                                        << category << "Category Added Successfully"
                                        << "/admin/categories";
        QTest::newRow("EditCategory") << "/admin/categories/stored" << loaded << "Edit Category"
                                      << "category_name" << QByteArray("PUT")
                                      << QByteArray("/api/admin/categories/stored") << category
                                      << "Category Updated Successfully"
                                      << "/admin/categories";
        QTest::newRow("CreateAuthor") << "/admin/authors/create" << QByteArray() << "Add Author to Library"
                                      << "author_name" << QByteArray("POST") << QByteArray("/api/admin/authors")
                                      << author << "Author Added Successfully"
                                      << "/admin/authors";
        QTest::newRow("EditAuthor") << "/admin/authors/stored" << loaded << "Edit Author"
                                    << "author_name" << QByteArray("PUT") << QByteArray("/api/admin/authors/stored")
                                    << author << "Author Updated Successfully"
                                    << "/admin/authors";
        QTest::newRow("CreatePublisher") << "/admin/publishers/create" << QByteArray() << "Add Publisher to Library"
                                         << "publisher_name" << QByteArray("POST")
                                         << QByteArray("/api/admin/publishers") << category
                                         << "Publisher Added Successfully"
                                         << "/admin/publishers";
        QTest::newRow("EditPublisher") << "/admin/publishers/stored" << loaded << "Edit Publisher"
                                       << "publisher_name" << QByteArray("PUT")
                                       << QByteArray("/api/admin/publishers/stored") << category
                                       << "Publisher Updated Successfully"
                                       << "/admin/publishers";
    }

    // Edit screens load first and show the stored name; both save the trimmed name
    // and return to the list with the kind's own success text.
    void nameForms()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, loaded);
        QFETCH(QString, title);
        QFETCH(QString, controlName);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, requestPath);
        QFETCH(QByteArray, body);
        QFETCH(QString, success);
        QFETCH(QString, listPath);

        // Held back for 200 ms so that the checks after opening still find the screen loading. An
        // immediate answer could fill the form before the overlay is looked at. It is queued
        // before openAt() because the screen asks as soon as it opens.
        if (!loaded.isEmpty()) {
            ScriptedReply slow = ScriptedReply::json(200, loaded);
            slow.delayMs = 200;
            server->enqueue(slow);
        }
        openAt(path);
        QVERIFY(screen());
        QCOMPARE(screen()->title(), title);
        if (!loaded.isEmpty()) {
            QVERIFY(busy());
            QTRY_COMPARE(control(controlName)->text(), QStringLiteral("Stored name"));
            QVERIFY(!busy());
            // The same column serves the load and the save: an edit form reads from and writes to
            // one address, and only the method differs.
            QCOMPARE(server->lastRequest().path, requestPath);
        }
        // Blanks on both sides, a tab among them, so that the expected body with "Poetry" proves
        // the trimming.
        control(controlName)->setValue(QStringLiteral("  Poetry \t"));
        const RecordedRequest sent
            = saveAnswered(R"({"data":{"id":4,"name":"Poetry","slug":"poetry",)" + noBooks + "}}");
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, requestPath);
        QCOMPARE(sent.body, body);
        // The form leaves only once the answer has been handled, so this waits. The overlay must
        // be gone by then and the success card must appear over the list page.
        QTRY_COMPARE(app->router().currentPath(), listPath);
        QVERIFY(!busy());
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("Hooray!")));
        QVERIFY2(messagesOn(app.get()).contains(success), qPrintable(messagesOn(app.get())));
        // The next visit starts from nothing: no name carries over from this one.
        app->router().navigateTo(path);
        // screen() is null while the list is shown, so a form here is the newly opened one. Only
        // the create form is then checked for an empty name, since an edit form fills from the
        // service again.
        QTRY_VERIFY(screen());
        if (loaded.isEmpty())
            QCOMPARE(control(controlName)->text(), QString());
    }

    // The messages name the controls that may not stay empty. The book form's book_isbn and the
    // user form's card are not listed, and the test looks only at the controls listed here.
    void emptyFormsSendNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("messages");  // control name = message, for every field
        QTest::newRow("CreateCategory") << "/admin/categories/create"
                                        << QStringList{"category_name=Name cannot be empty"};
        QTest::newRow("CreateAuthor") << "/admin/authors/create" << QStringList{"author_name=Name cannot be empty"};
        QTest::newRow("CreatePublisher") << "/admin/publishers/create"
                                         << QStringList{"publisher_name=Name cannot be empty"};
        QTest::newRow("CreateBook")
            << "/admin/books/create"
            << QStringList{"book_title=Title cannot be empty", "book_quantity=Quantity cannot be empty",
                   "book_description=Description cannot be empty", "book_authors=Authors cannot be empty",
                   "book_categories=Category cannot be empty", "book_published_at=Published at cannot be empty",
                   "book_publishers=Publisher cannot be empty", "book_thumbnail=Thumbnail cannot be empty"};
        QTest::newRow("CreateUser") << "/admin/users/create"
                                    << QStringList{"name=Name cannot be empty", "email=Email cannot be empty",
                                           "role=Role cannot be empty", "address=Address cannot be empty",
                                           "password=Password cannot be empty",
                                           "password_confirmation=Password confirmation cannot be empty"};
        QTest::newRow("CreateLend") << "/admin/lends/create"
                                    << QStringList{"start_date=Start from cannot be empty",
                                           "finish_date=Return at cannot be empty", "user_id=User cannot be empty",
                                           "book_id=Book cannot be empty", "returned=Returned? cannot be empty"};
    }

    void emptyFormsSendNothing()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, messages);
        openAt(path);
        // Nothing may be complained about before Save is pressed. Each entry is cut at its first
        // "=": "book_title=Title cannot be empty" gives the control "book_title" and, from section
        // 1 on, the message.
        for (const QString& expected : messages)
            QCOMPARE(messageOf(expected.section('=', 0, 0)), QString());
        // The messages are compared right after the click, without waiting, so the empty check has
        // to run within the click itself.
        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        for (const QString& expected : messages)
            QCOMPARE(messageOf(expected.section('=', 0, 0)), expected.section('=', 1));
        QVERIFY(!busy());
        // A request sent by mistake would reach the server only through the event loop. Without
        // this pause the count would still be 0 whether or not the form had sent something.
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 0);
        QCOMPARE(app->router().currentPath(), path);
    }

    void failureShowsCardAndKeepsValues()
    {
        openAt(QStringLiteral("/admin/authors/create"));
        control("author_name")->setValue(QStringLiteral("Ann"));
        // The recorded request is of no interest here, only the answer to it: status 422 with the
        // messages listed under the field's name. The text from inside that list has to reach the
        // card.
        saveAnswered(R"({"error":{"name":["The name has already been taken."]}})", 422);
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("Oh No!")));
        QVERIFY(messagesOn(app.get()).contains(QStringLiteral("The name has already been taken.")));
        QVERIFY(!busy());
        QCOMPARE(app->router().currentPath(), QStringLiteral("/admin/authors/create"));
        // The refused name has to remain in its field, so that the user can correct it instead of
        // typing it again.
        QCOMPARE(control("author_name")->text(), QStringLiteral("Ann"));
    }

    // Each row gives the complete list of parts in the order of sending, so a part that is
    // missing, added or moved fails the row.
    void bookBodies_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("withCover");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QByteArray>("requestPath");
        QTest::addColumn<QStringList>("parts");

        // What the values set in bookBodies() must turn into. Outer blanks and line breaks go
        // while the line break inside the description stays, a local midnight is written without a
        // zone, and the authors appear as ids in the order chosen: 3, 12, 1, not sorted.
        const QStringList common{textPart("title", "Tide Tables"),
            textPart("description", "Of the sea.\nAnd the moon."), textPart("published_at", "2023-05-17 00:00:00.000"),
            textPart("quantity", "12"), textPart("authors_id[]", "3"), textPart("authors_id[]", "12"),
            textPart("authors_id[]", "1")};
        // The file name is the one the user picked, with its quotes written as %22, and not the
        // name on disk, which is "cover.png". The second header line is why textPart() cannot
        // build this entry.
        const QString cover
            = QStringLiteral("Content-Disposition: form-data; name=\"thumbnail\"; filename=\"my %22cover%22.png\"\r\n"
                             "Content-Type: application/octet-stream => ")
            + QString::fromLatin1(tinyPng());
        QTest::newRow("create") << false << true << QStringList{"5. Poetry"} << QStringLiteral(" 0-306-40615-2 ")
                                << QByteArray("/api/admin/books")
                                << common
                + QStringList{textPart("categories_id[]", "5"), textPart("publisher_id", "12"),
                    textPart("isbn", "0-306-40615-2"), cover};
        // A list set to empty is not the same as a control that was never set: the untouched form
        // is refused with "Category cannot be empty", while this one is sent and simply has no
        // categories_id[] part.
        QTest::newRow("create, no category left")
            << false << true << QStringList{} << QStringLiteral(" 0-306-40615-2 ") << QByteArray("/api/admin/books")
            << common + QStringList{textPart("publisher_id", "12"), textPart("isbn", "0-306-40615-2"), cover};
        // An edited book goes out as a POST whose "_method" part says PUT, unlike the other edit
        // forms, which send a real PUT with a JSON body. It is addressed by the slug.
        QTest::newRow("edit without a cover")
            << true << false << QStringList{"5. Poetry"} << QStringLiteral(" 0-306-40615-2 ")
            << QByteArray("/api/admin/books/tide-tables")
            << common
                + QStringList{textPart("categories_id[]", "5"), textPart("publisher_id", "12"),
                    textPart("isbn", "0-306-40615-2"), textPart("_method", "PUT")};
        QTest::newRow("edit with a cover")
            << true << true << QStringList{"5. Poetry"} << QStringLiteral(" 0-306-40615-2 ")
            << QByteArray("/api/admin/books/tide-tables")
            << common
                + QStringList{textPart("categories_id[]", "5"), textPart("publisher_id", "12"),
                    textPart("isbn", "0-306-40615-2"), textPart("_method", "PUT"), cover};
        // A number emptied on editing is still sent, so the service clears the book's.
        QTest::newRow("edit, ISBN emptied") << true << false << QStringList{"5. Poetry"} << QStringLiteral("  ")
                                            << QByteArray("/api/admin/books/tide-tables")
                                            << common
                + QStringList{textPart("categories_id[]", "5"), textPart("publisher_id", "12"), textPart("isbn", ""),
                    textPart("_method", "PUT")};
    }

    // The parts go out in the record's order, one per chosen item, "_method" only
    // when editing, the ISBN as typed, the cover last and only when one was picked.
    void bookBodies()
    {
        QFETCH(bool, edit);
        QFETCH(bool, withCover);
        QFETCH(QStringList, categories);
        QFETCH(QString, isbn);
        QFETCH(QByteArray, requestPath);
        QFETCH(QStringList, parts);

        if (edit)
            server->enqueue(ScriptedReply::json(200, R"({"data":{"id":2,"title":"Old","slug":"tide-tables"}})"));
        // The edit row waits below until the stored title is shown. Values set before that would
        // be overwritten when the loaded book fills the form.
        openAt(edit ? QStringLiteral("/admin/books/tide-tables") : QStringLiteral("/admin/books/create"));
        if (edit)
            QTRY_COMPARE(control("book_title")->text(), QStringLiteral("Old"));
        control("book_title")->setValue(QStringLiteral("  Tide Tables "));
        control("book_description")->setValue(QStringLiteral("\nOf the sea.\nAnd the moon.  "));
        control("book_quantity")->setValue(QStringLiteral(" 12 "));
        control("book_published_at")->setValue(DateTime::localMidnight(QDate(2023, 5, 17)));
        // The id is the number before the first dot. The further dots in "J.R.R." must not disturb
        // it, and "12" shows that more than one digit is read.
        control("book_authors")->setValue(QStringList{"3. J.R.R. Writer", "12. Ann", "1. Bo"});
        control("book_categories")->setValue(categories);
        control("book_publishers")->setValue(QStringLiteral("12. Harbour Press"));
        control("book_isbn")->setValue(isbn);  // sent as typed; the service converts
        // A picked file is a pair of the name to show and send and the path to read from. They
        // differ here, so that a mix-up of the two would show in the cover part.
        if (withCover)
            control("book_thumbnail")
                ->setValue(PickedFiles{{QStringLiteral("my \"cover\".png"), writeFile("cover.png", tinyPng())}});

        const RecordedRequest sent = saveAnswered(R"({"data":{"id":2,"title":"Tide Tables","slug":"tide-tables"}})");
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, requestPath);
        // Checked first because multipartParts() takes the boundary out of this header and can
        // make nothing of a body of another type.
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(multipartParts(sent), parts);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/books"));
        QTRY_VERIFY(messagesOn(app.get()).contains(
            edit ? QStringLiteral("Book Updated Successfully") : QStringLiteral("Book Added Successfully")));
        QVERIFY(!busy());
    }

    void editBookFillsFromTheLoadedBook()
    {
        // Answered after a pause, so the busy overlay can be seen while the book loads.
        ScriptedReply loaded
            = ScriptedReply::json(200, R"({"data":{"id":2,"title":"Tide","slug":"tide","description":"Sea","quantity":4,
            "published_at":"2023-05-17T10:20:30.000000Z","authors":[{"id":3,"name":"J.R.R. Writer"},{"id":1,"name":"Bo"}],
            "categories":[{"id":5,"name":"Poetry","slug":"poetry"}],"publisher":{"id":12,"name":"Harbour Press","slug":"hp"}}})");
        loaded.delayMs = 500;
        server->enqueue(loaded);
        openAt(QStringLiteral("/admin/books/tide"));
        QVERIFY(busy());
        QTRY_COMPARE(control("book_title")->text(), QStringLiteral("Tide"));
        QVERIFY(!busy());
        QCOMPARE(server->lastRequest().path, QByteArray("/api/admin/books/tide"));
        QCOMPARE(control("book_description")->text(), QStringLiteral("Sea"));
        QCOMPARE(control("book_quantity")->text(), QStringLiteral("4"));
        // The stored time has six decimals and a Z. The control shows three decimals and keeps the
        // Z, so the moment is still marked as UTC and is not turned into local time.
        QCOMPARE(std::get<DateTime>(control("book_published_at")->value()).toText(),
            QStringLiteral("2023-05-17 10:20:30.000Z"));
        // Loaded records become "id. name" texts, the same form a select offers, so a later save
        // can read the ids back out of them. The extra parentheses keep the comma between the two
        // items from splitting the macro's arguments; the single category on the next line needs
        // none.
        QCOMPARE(std::get<QStringList>(control("book_authors")->value()), (QStringList{"3. J.R.R. Writer", "1. Bo"}));
        QCOMPARE(std::get<QStringList>(control("book_categories")->value()), QStringList{"5. Poetry"});
        QCOMPARE(control("book_publishers")->text(), QStringLiteral("12. Harbour Press"));
        // The edit screen's cover may stay empty.
        QVERIFY(isAbsent(control("book_thumbnail")->value()));
        QCOMPARE(screen()->findChild<QLabel*>(QStringLiteral("leaveBlankNote"))->text(),
            QStringLiteral("* Leave it blank if you don't want to change"));
    }

    // A book that lacks fields leaves those fields empty, whatever another form held.
    void editBookMissingFieldsStayEmpty()
    {
        // Values are set in a create form first, and the edit form is then opened in the same
        // running application, so anything carried over between forms would turn up in the fields
        // that this book lacks.
        openAt(QStringLiteral("/admin/books/create"));
        control("book_quantity")->setValue(QStringLiteral("7"));
        control("book_authors")->setValue(QStringList{"3. Ann"});
        server->enqueue(ScriptedReply::json(200, R"({"data":{"id":2,"title":"Bare","slug":"bare"}})"));
        // navigateTo() would bring up the question about leaving a changed form and the move would
        // wait for an answer. The unasked variant goes straight on.
        app->router().navigateToUnasked(QStringLiteral("/admin/books/bare"));
        // The title is the one field this record does have, so its appearance proves that filling
        // is over. Without that wait the emptiness checks could pass on a form that has not loaded
        // yet.
        QTRY_COMPARE(control("book_title")->text(), QStringLiteral("Bare"));
        QCOMPARE(control("book_quantity")->text(), QString());
        QVERIFY(isAbsent(control("book_authors")->value()));
    }

    // Every control of a form shows a field of its record, except those that are no field
    // of it (the book's cover, the user's password twice), so none is filled and then left
    // out of the body, or sent and never filled.
    void fieldTablesCoverEveryControl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");  // the controls of the form's field table
        QTest::addColumn<QStringList>("besides");  // the controls that are no field of the record
        // The expected names come from the tables that the forms themselves use, not from a copy
        // kept here. A control added to a form without an entry in its table, or the other way
        // round, therefore fails its row.
        QTest::newRow("book") << "/admin/books/create" << controlNamesOf(bookFields()) << QStringList{"book_thumbnail"};
        QTest::newRow("user") << "/admin/users/create" << controlNamesOf(userFields())
                              << QStringList{"password", "password_confirmation"};
        QTest::newRow("lend") << "/admin/lends/create" << controlNamesOf(lendFields()) << QStringList{};
        QTest::newRow("category") << "/admin/categories/create" << nameFormKind(NameKind::Category).fieldControls
                                  << QStringList{};
        QTest::newRow("author") << "/admin/authors/create" << nameFormKind(NameKind::Author).fieldControls
                                << QStringList{};
        QTest::newRow("publisher") << "/admin/publishers/create" << nameFormKind(NameKind::Publisher).fieldControls
                                   << QStringList{};
    }

    void fieldTablesCoverEveryControl()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, besides);
        openAt(path);
        // Collects the names of the controls really on the form, less the exceptions of the row.
        // Both lists are sorted because only membership counts, and comparing them whole also
        // catches a name entered twice.
        QStringList controls;
        for (const FormEntry& entry : screen()->form()->entries())
            if (!besides.contains(entry.first))
                controls.append(entry.first);
        controls.sort();
        fields.sort();
        QCOMPARE(fields, controls);
    }

    void bookRefusesBeforeSending_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("fileName");  // empty: the file is gone
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QString>("message");
        // The size comes to exactly 5 * 1024 * 1024 + 1 = 5242881 bytes, one more than allowed. It
        // starts with a real PNG and is padded with zeros, so the size is what has to be refused
        // and not the kind of file.
        const QByteArray tooLarge = tinyPng() + QByteArray(5 * 1024 * 1024 + 1 - tinyPng().size(), '\0');
        QTest::newRow("fraction") << "12.5"
                                  << "c.png" << tinyPng() << "book_quantity"
                                  << "Quantity must be a whole number";
        QTest::newRow("words") << "a dozen"
                               << "c.png" << tinyPng() << "book_quantity"
                               << "Quantity must be a whole number";
        // With an empty file name the test points the control at "gone.png", which is never
        // written to the temporary directory.
        QTest::newRow("file gone") << "3"
                                   << "" << QByteArray() << "book_thumbnail"
                                   << "Thumbnail: the picked file can no longer be read";
        // The name ends in .png although the content is text, so the refusal has to come from
        // looking at the bytes and not at the extension.
        QTest::newRow("not an image") << "3"
                                      << "c.png" << QByteArray("just text") << "book_thumbnail"
                                      << "Thumbnail: the picked file is not a PNG, JPEG or WebP picture";
        // Pictures, but of kinds the service refuses.
        QTest::newRow("gif") << "3"
                             << "c.gif" << QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14) << "book_thumbnail"
                             << "Thumbnail: the picked file is not a PNG, JPEG or WebP picture";
        // The name and the content agree here, so this row covers an honest picture of a kind that
        // is not accepted. The gif row above gives its length of 14 explicitly because the literal
        // contains zero bytes, at which a QByteArray built without a length would stop.
        QTest::newRow("bmp") << "3"
                             << "c.bmp" << bmp() << "book_thumbnail"
                             << "Thumbnail: the picked file is not a PNG, JPEG or WebP picture";
        QTest::newRow("over 5 MiB") << "3"
                                    << "c.png" << tooLarge << "book_thumbnail"
                                    << "Thumbnail: the picked file is larger than 5 MiB";
    }

    void bookRefusesBeforeSending()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, controlName);
        QFETCH(QString, message);
        // All other fields receive valid values, so the quantity or the cover of the row is the
        // only thing that can hold the form back.
        openAt(QStringLiteral("/admin/books/create"));
        control("book_title")->setValue(QStringLiteral("T"));
        control("book_description")->setValue(QStringLiteral("D"));
        control("book_quantity")->setValue(quantity);
        control("book_published_at")->setValue(DateTime::localMidnight(QDate(2023, 5, 17)));
        control("book_authors")->setValue(QStringList{"3. Ann"});
        control("book_categories")->setValue(QStringList{"5. Poetry"});
        control("book_publishers")->setValue(QStringLiteral("12. Harbour Press"));
        const QString path = fileName.isEmpty() ? files.filePath("gone.png") : writeFile(fileName, content);
        control("book_thumbnail")->setValue(PickedFiles{{QStringLiteral("c.png"), path}});

        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        // Waits for the message and then for the overlay to go, since this check need not be
        // finished when the click returns, unlike the one for empty fields.
        QTRY_COMPARE(messageOf(controlName), message);
        QTRY_VERIFY(!busy());
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 0);

        // Mended, the same form goes out.
        control("book_quantity")->setValue(QStringLiteral("3"));
        // Both controls are set again whichever of them was refused, so each row continues with a
        // valid form. The message has to vanish on the new value alone, before Save is pressed
        // again; the request that follows shows that a refusal does not block the form for good.
        control("book_thumbnail")->setValue(PickedFiles{{QStringLiteral("c.png"), writeFile("good.png", tinyPng())}});
        QCOMPARE(messageOf(controlName), QString());
        const RecordedRequest sent = saveAnswered(R"({"data":{"id":2,"title":"T","slug":"t"}})");
        QCOMPARE(sent.path, QByteArray("/api/admin/books"));
    }

    void selectItems_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("items");
        // The second record has no name, and its item is expected as "7." without a trailing
        // blank.
        const QByteArray authors = page(R"({"id":3,"name":"j.R.R. writer","slug":"j"},{"id":7,"slug":"x"})");
        QTest::newRow("authors, unchanged case; no name gives the id alone")
            << "/admin/books/create"
            << "book_authors" << authors << QByteArray("/api/admin/authors?page=1&limit=1000")
            << QStringList{"3. j.R.R. writer", "7."};
        QTest::newRow("categories") << "/admin/books/create"
                                    << "book_categories" << page(R"({"id":5,"name":"Poetry","slug":"p"})")
                                    << QByteArray("/api/admin/categories?page=1&limit=1000")
                                    << QStringList{"5. Poetry"};
        QTest::newRow("publishers") << "/admin/books/create"
                                    << "book_publishers" << page(R"({"id":12,"name":"Harbour Press","slug":"h"})")
                                    << QByteArray("/api/admin/publishers?page=1&limit=1000")
                                    << QStringList{"12. Harbour Press"};
        // Only roles have their case changed: the first letter becomes upper case and the rest
        // lower case, so "uSER" is shown as "User". The other rows expect names exactly as stored.
        QTest::newRow("roles, capitalised")
            << "/admin/users/create"
            << "role" << page(R"({"id":1,"name":"admin"},{"id":2,"name":"uSER"})")
            << QByteArray("/api/admin/roles?page=1&limit=1000") << QStringList{"1. Admin", "2. User"};
        QTest::newRow("users, as written")
            << "/admin/lends/create"
            << "user_id" << page(R"({"id":3,"name":"Anne-Marie McDonald","email":"r@x.io"})")
            << QByteArray("/api/admin/users?page=1&limit=1000") << QStringList{"3. Anne-Marie McDonald"};
        QTest::newRow("books, as written; no title gives the id alone")
            << "/admin/lends/create"
            << "book_id" << page(R"({"id":8,"title":"The Quiet Orchard","slug":"t"},{"id":7,"slug":"u"})")
            << QByteArray("/api/admin/books?page=1&limit=1000") << QStringList{"8. The Quiet Orchard", "7."};
        // A fixed choice that needs no service. The empty reply and request tell the test to queue
        // nothing and to expect that no request was made.
        QTest::newRow("returned") << "/admin/lends/create"
                                  << "returned" << QByteArray() << QByteArray() << QStringList{"Yes", "No"};
    }

    void selectItems()
    {
        QFETCH(QString, path);
        QFETCH(QString, controlName);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, request);
        QFETCH(QStringList, items);
        if (!reply.isEmpty())
            server->enqueue(ScriptedReply::json(200, reply));
        openAt(path);
        CustomSearchField* select = selectNamed(controlName);
        QVERIFY(select);
        // The lists are asked for when a menu opens and not when the form does; that is why the
        // tests of untouched create forms can expect a count of 0.
        select->openMenu();
        QTRY_COMPARE(select->menu()->visibleItems(), items);
        if (!request.isEmpty()) {
            const RecordedRequest sent = server->lastRequest();
            // The server records path and query apart. They are joined again so that one column
            // can hold the complete request.
            QCOMPARE(sent.path + "?" + sent.query, request);
        } else {
            QCOMPARE(server->requestCount(), 0);
        }
    }

    // The messages that Save brings move no field: each keeps a line for its message,
    // so a click aimed at a field lands on it. The keyboard starts in the first field.
    void messagesMoveNoField_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("add book") << QStringLiteral("/admin/books/create");
        QTest::newRow("add user") << QStringLiteral("/admin/users/create");
    }
    void messagesMoveNoField()
    {
        QFETCH(QString, path);
        openAt(path);
        // Without an active window QApplication::focusWidget() may be null, and the check of the
        // starting field would say nothing about the form.
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        const QList<FieldShell*> fields = screen()->findChildren<FieldShell*>();
        QVERIFY(!fields.isEmpty());
        QTRY_VERIFY(fields.first()->isAncestorOf(QApplication::focusWidget()));
        QTest::qWait(100);
        // Takes the position and size of each field's frame in window coordinates, so a shift
        // caused by a parent's layout is noticed as well as one inside the field. It is called
        // once before Save and once after, over the same list of fields.
        const auto places = [&] {
            QList<QRect> rects;
            for (FieldShell* field : fields)
                rects.append(QRect(field->frame()->mapTo(app.get(), QPoint(0, 0)), field->frame()->size()));
            return rects;
        };
        const QList<QRect> before = places();
        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        // The places are compared only after a message has really appeared; before that they would
        // be equal without proving anything. The pause that follows lets a late layout pass happen
        // first.
        QTRY_VERIFY(!messageOf(fields.first()->control()->name()).isEmpty());
        QTest::qWait(100);
        QCOMPARE(places(), before);
    }

    // A select's list lies within the window, whatever the window's size and wherever
    // the field is; above the field when there is more room there.
    void aSelectsListStaysInTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("smallest") << QSize(740, 480);
        QTest::newRow("laptop") << QSize(1280, 800);
    }
    void aSelectsListStaysInTheWindow()
    {
        QFETCH(QSize, window);
        QByteArray roles;
        // Twelve roles make the list long enough to compete for room in the smaller window. A
        // comma goes before each record but the first, and "%1" stands twice in the pattern, so id
        // and name carry the same number.
        for (int i = 1; i <= 12; ++i)
            roles += (i > 1 ? "," : "") + QStringLiteral(R"({"id":%1,"name":"role %1"})").arg(i).toUtf8();
        // A default reply answers any request at any time, so this test does not depend on how
        // many requests the screen makes or on their order.
        server->setDefaultReply(ScriptedReply::json(200, page(roles)));
        // Opened directly and not through openAt(), because the height matters here: the smallest
        // window is 480 high and openAt() would make it 800.
        app = uitest::openApp(*server, QStringLiteral("/admin/users/create"), window);
        QVERIFY(app);
        CustomSearchField* role = selectNamed(QStringLiteral("role"));
        QVERIFY(role);
        // The field scrolled into view at the bottom of the window, as a person reaches it.
        role->ensurePolished();
        // Margins of 0 stop the scrolling as soon as the field is just visible. That leaves it at
        // the edge of the view, where the list has the least room on one side.
        if (auto* area = qobject_cast<QScrollArea*>(screen()->findChild<QScrollArea*>()))
            area->ensureWidgetVisible(role, 0, 0);
        // The scrolling and layout still pending are carried out first, so that the menu is placed
        // by the field's final position.
        QCoreApplication::processEvents();
        role->openMenu();
        QTRY_COMPARE(role->menu()->visibleItems().size(), 12);
        QCoreApplication::processEvents();
        // The menu's frame geometry is in screen coordinates, so the window's area is moved into
        // the same system before the two are compared.
        const QRect inWindow(app->mapToGlobal(QPoint(0, 0)), app->size());
        const QRect menu = role->menu()->frameGeometry();
        QVERIFY2(inWindow.contains(menu),
            qPrintable(QStringLiteral("menu %1,%2 %3x%4 in window %5x%6")
                           .arg(menu.x())
                           .arg(menu.y())
                           .arg(menu.width())
                           .arg(menu.height())
                           .arg(inWindow.width())
                           .arg(inWindow.height())));
        // Closed explicitly, so that no menu is left open when the window of this row goes away.
        role->menu()->hide();
    }

    // A record past the first page is found by typing: the text goes to the service's
    // search, the menu shows what it found (not narrowed again), and an item ticked among
    // one search's matches stays chosen after another search.
    void selectsSearchTheServiceWithTheTypedText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("items");
        // The typed text becomes a segment of the path and not a query parameter, while page and
        // limit remain the same as for the unfiltered list.
        QTest::newRow("authors") << "/admin/books/create"
                                 << "book_authors" << page(R"({"id":4711,"name":"Ursula","slug":"u"})")
                                 << QByteArray("/api/admin/authors/search/urs?page=1&limit=1000")
                                 << QStringList{"4711. Ursula"};
        // The title "tide" does not contain "urs", so the item can appear only if the menu shows
        // the service's matches as they come. This select searches under /api/books, although its
        // full list comes from /api/admin/books.
        QTest::newRow("books, matched by author")
            << "/admin/lends/create"
            << "book_id" << page(R"({"id":3001,"title":"tide","slug":"t"})")
            << QByteArray("/api/books/search/urs?page=1&limit=1000") << QStringList{"3001. tide"};
        QTest::newRow("users") << "/admin/lends/create"
                               << "user_id" << page(R"({"id":1200,"name":"ursa","email":"u@x.io"})")
                               << QByteArray("/api/admin/users/search/urs?page=1&limit=1000")
                               << QStringList{"1200. ursa"};
    }

    void selectsSearchTheServiceWithTheTypedText()
    {
        QFETCH(QString, path);
        QFETCH(QString, controlName);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, request);
        QFETCH(QStringList, items);
        // One record with a name, a title and an e-mail address suits all three kinds of select,
        // so each of them shows "1. Other" first.
        server->enqueue(
            ScriptedReply::json(200, page(R"({"id":1,"name":"Other","title":"Other","slug":"o","email":"o@x.io"})")));
        openAt(path);
        CustomSearchField* select = selectNamed(controlName);
        QVERIFY(select);
        select->openMenu();
        // The second reply is queued only after the first list is shown. This keeps the replies
        // paired with their requests: the first answers the opening of the menu, the second the
        // search.
        QTRY_COMPARE(select->menu()->visibleItems(), QStringList{"1. Other"});
        server->enqueue(ScriptedReply::json(200, reply));
        QTest::keyClicks(select->menu()->searchBox(), QStringLiteral("urs"));
        QTRY_COMPARE(select->menu()->visibleItems(), items);
        // The text is typed in three strokes, so it is the last request that must carry the whole
        // "urs".
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.path + "?" + sent.query, request);
    }

    void ticksOutliveASearch()
    {
        server->enqueue(ScriptedReply::json(200, page(R"({"id":1,"name":"Anna","slug":"a"})")));
        openAt(QStringLiteral("/admin/books/create"));
        CustomSearchField* select = selectNamed(QStringLiteral("book_authors"));
        QVERIFY(select);
        select->openMenu();
        QTRY_COMPARE(select->menu()->visibleItems(), QStringList{"1. Anna"});
        // Ticks the item in the first list. The search below replaces that list, so by the time OK
        // is pressed "1. Anna" is no longer among the visible items.
        select->menu()->clickItem(QStringLiteral("1. Anna"));
        server->enqueue(ScriptedReply::json(200, page(R"({"id":9,"name":"Bert","slug":"b"})")));
        QTest::keyClicks(select->menu()->searchBox(), QStringLiteral("ber"));
        QTRY_COMPARE(select->menu()->visibleItems(), QStringList{"9. Bert"});
        select->menu()->clickItem(QStringLiteral("9. Bert"));
        QTest::mouseClick(select->menu()->okButton(), Qt::LeftButton);
        // OK hands both ticks to the control as one list, in the order they were made, including
        // the one whose item had left the menu.
        QCOMPARE(select->control()->value(), FormValue(QStringList{"1. Anna", "9. Bert"}));
    }

    void userCreateSendsPasswordTwiceAndRole()
    {
        openAt(QStringLiteral("/admin/users/create"));
        QCOMPARE(screen()->title(), QStringLiteral("Add User to Library"));
        control("name")->setValue(QStringLiteral(" Ann "));
        control("email")->setValue(QStringLiteral("ann@x.io"));  // the e-mail rule refuses blanks
        control("address")->setValue(QStringLiteral(" Elm 1 "));
        control("role")->setValue(QStringLiteral("1. Admin"));
        // The blanks around the password are part of it and must arrive unchanged, whereas those
        // around the name and the address are removed.
        control("password")->setValue(QStringLiteral(" secret12 "));
        control("password_confirmation")->setValue(QStringLiteral(" secret12 "));
        const RecordedRequest sent = saveAnswered(R"({"data":{"id":9,"name":"Ann","email":"ann@x.io"}})");
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/api/admin/users"));
        // Compared byte by byte, key order included. The role is cut out of "1. Admin" at the dot,
        // which gives the id 1 and the name " Admin" with its leading blank; the id is sent a
        // second time as role_id at the end.
        QCOMPARE(sent.body,
            QByteArray(
                R"({"id":null,"name":"Ann","email":"ann@x.io","address":"Elm 1",)"
                R"("role":{"id":1,"name":" Admin","created_at":null,"updated_at":null},"created_at":null,"updated_at":null,)"
                R"("password":" secret12 ","password_confirmation":" secret12 ","role_id":1})"));
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/users"));
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("User Added Successfully")));
    }

    // Each row fills a create form, then loads a record of the same kind that lacks some of those
    // fields. The empty column lists the controls that must hold no value afterwards, and filled
    // gives the wait-free checks of what did arrive.
    void editMissingFieldsStayEmpty_data()
    {
        QTest::addColumn<QString>("createPath");
        QTest::addColumn<QStringList>("typed");  // control=value, typed in the create form first
        QTest::addColumn<QString>("editPath");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QStringList>("filled");  // control=value the loaded record shows
        QTest::addColumn<QStringList>("empty");  // the controls of the fields it lacks
        QTest::newRow("user without address, role, card")
            << "/admin/users/create" << QStringList{"address=Elm 1", "role=1. Admin", "card=C-0001"} << "/admin/users/9"
            << QByteArray(R"({"data":{"id":9,"name":"Ann","email":"ann@x.io"}})")
            << QStringList{"name=Ann", "email=ann@x.io"} << QStringList{"address", "role", "card"};
        QTest::newRow("author without a name")
            << "/admin/authors/create" << QStringList{"author_name=Ann"} << "/admin/authors/stored"
            << QByteArray(R"({"data":{"id":4,"slug":"stored",)" + noBooks + "}}") << QStringList{}
            << QStringList{"author_name"};
    }

    // A loaded record that lacks fields leaves those fields empty, whatever another
    // form held.
    void editMissingFieldsStayEmpty()
    {
        QFETCH(QString, createPath);
        QFETCH(QStringList, typed);
        QFETCH(QString, editPath);
        QFETCH(QByteArray, loaded);
        QFETCH(QStringList, filled);
        QFETCH(QStringList, empty);
        openAt(createPath);
        for (const QString& value : typed)
            control(value.section('=', 0, 0))->setValue(value.section('=', 1));
        // A QPointer turns null if the create screen is deleted during the navigation, so the
        // comparison below never uses a pointer to an object that is gone.
        QPointer<AdminFormScreen> creating = screen();
        server->enqueue(ScriptedReply::json(200, loaded));
        app->router().navigateToUnasked(editPath);
        // Three conditions, since each alone could hold too early: a form is current, it is not
        // the create form any more, and its record has arrived. The author row has no filled field
        // whose text could be waited for instead.
        QTRY_VERIFY2(
            screen() && screen() != creating.data() && screen()->isLoaded(), qPrintable(messagesOn(app.get())));
        for (const QString& value : filled)
            QCOMPARE(control(value.section('=', 0, 0))->text(), value.section('=', 1));
        for (const QString& name : empty)
            QVERIFY2(isAbsent(control(name)->value()), qPrintable(name));
    }

    void userCreateRefusesShortOrDifferingPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addColumn<QString>("confirmationMessage");
        // Each row breaks one rule only. "secret1" has seven characters but is repeated correctly,
        // and the two texts of the other row have eight characters but differ at the end. An empty
        // expectation means that the other field must stay without a message.
        QTest::newRow("seven characters") << "secret1"
                                          << "secret1"
                                          << "Password must be at least 8 characters long"
                                          << "";
        QTest::newRow("differing") << "secret12"
                                   << "secret13"
                                   << ""
                                   << "Password confirmation does not match";
    }

    void userCreateRefusesShortOrDifferingPasswords()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, passwordMessage);
        QFETCH(QString, confirmationMessage);
        openAt(QStringLiteral("/admin/users/create"));
        control("name")->setValue(QStringLiteral("Ann"));
        control("email")->setValue(QStringLiteral("ann@x.io"));
        control("address")->setValue(QStringLiteral("Elm 1"));
        control("role")->setValue(QStringLiteral("1. Admin"));
        control("password")->setValue(password);
        control("password_confirmation")->setValue(confirmation);
        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        QCOMPARE(messageOf("password"), passwordMessage);
        QCOMPARE(messageOf("password_confirmation"), confirmationMessage);
        QVERIFY(!busy());
        QTest::qWait(100);
        QCOMPARE(server->requestCount(), 0);
    }

    void userUpdatePasswordKeys_data()
    {
        QTest::addColumn<bool>("typePassword");
        QTest::addColumn<QByteArray>("tail");  // the body after "updated_at"
        // On an update role_id comes before the password keys, whereas the create body has it
        // after them. The tail ends with the closing brace, so in this row a password key sent
        // after role_id would fail the check.
        QTest::newRow("never filled") << false << QByteArray(R"("role_id":2})");
        QTest::newRow("typed") << true
                               << QByteArray(
                                      R"("role_id":2,"password":"new secret","password_confirmation":"new secret"})");
    }

    // The edit screen fills from the loaded user (no busy overlay while it loads) and
    // sends the password keys only when a password was typed.
    void userUpdatePasswordKeys()
    {
        QFETCH(bool, typePassword);
        QFETCH(QByteArray, tail);
        server->enqueue(ScriptedReply::json(200,
            R"({"data":{"id":9,"name":"Ann","email":"ann@x.io","address":"Elm 1","role":{"id":2,"name":"uSER"}}})"));
        openAt(QStringLiteral("/admin/users/9"));
        QCOMPARE(screen()->title(), QStringLiteral("Edit User"));
        QVERIFY(!busy());
        // The role is stored as "uSER" and shown as "2. User". Waiting for it proves the record
        // has arrived, so the other fields can then be compared at once.
        QTRY_COMPARE(control("role")->text(), QStringLiteral("2. User"));
        QCOMPARE(server->lastRequest().path, QByteArray("/api/admin/users/9"));
        QCOMPARE(control("name")->text(), QStringLiteral("Ann"));
        QCOMPARE(control("email")->text(), QStringLiteral("ann@x.io"));
        QCOMPARE(control("address")->text(), QStringLiteral("Elm 1"));
        if (typePassword) {
            control("password")->setValue(QStringLiteral("new secret"));
            control("password_confirmation")->setValue(QStringLiteral("new secret"));
        }
        const RecordedRequest sent = saveAnswered(R"({"data":{"id":9,"name":"Ann","email":"ann@x.io"}})");
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QByteArray("/api/admin/users/9"));
        // Only the end of the body is compared, from the role onwards, because that is where the
        // rows differ. The role's name again has the blank that followed the dot, and the whole
        // body is printed on failure.
        QVERIFY2(
            sent.body.endsWith(
                R"("role":{"id":2,"name":" User","created_at":null,"updated_at":null},"created_at":null,"updated_at":null,)"
                + tail),
            sent.body.constData());
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("User Updated Successfully")));
    }

    void userEditPasswordWithoutConfirmationIsRefused()
    {
        server->enqueue(ScriptedReply::json(200,
            R"({"data":{"id":9,"name":"Ann","email":"ann@x.io","address":"Elm 1","role":{"id":2,"name":"user"}}})"));
        openAt(QStringLiteral("/admin/users/9"));
        QTRY_COMPARE(control("name")->text(), QStringLiteral("Ann"));
        control("password")->setValue(QStringLiteral("new secret"));
        // The message stands at the confirmation although only the password was changed, and it is
        // there before Save is pressed: setting one field has to check the other again.
        QCOMPARE(messageOf("password_confirmation"), QStringLiteral("Password confirmation does not match"));
        QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
        QVERIFY(!busy());
        QTest::qWait(100);
        // The one request is the load of the user, so the refused save has added none.
        QCOMPARE(server->requestCount(), 1);
        QCOMPARE(screen()->findChild<QLabel*>(QStringLiteral("leaveBlankNote"))->text(),
            QStringLiteral("*Leave blank if you don't want to change password"));
    }

    void lendCreateTexts_data()
    {
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("flag");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("No") << "No" << false;
    }

    void lendCreateTexts()
    {
        QFETCH(QString, returned);
        QFETCH(bool, flag);
        openAt(QStringLiteral("/admin/lends/create"));
        QCOMPARE(screen()->title(), QStringLiteral("Add User's lend"));
        control("start_date")->setValue(DateTime::localMidnight(QDate(2024, 3, 1)));
        control("finish_date")->setValue(DateTime::localMidnight(QDate(2024, 3, 8)));
        control("user_id")->setValue(QStringLiteral("3. Reader one"));
        // The second dot is deliberate. The id is 7, and the title in the body is expected to end
        // before that dot, as " Tide" with the leading blank.
        control("book_id")->setValue(QStringLiteral("7. Tide. The sequel"));
        control("returned")->setValue(returned);
        const RecordedRequest sent = saveAnswered(R"({"data":{"id":4,"returned":false}})");
        QCOMPARE(sent.method, QByteArray("POST"));
        // A new lend is posted under the id of the book, here 7. An edited one is put under its
        // own id, as the test below shows with 9.
        QCOMPARE(sent.path, QByteArray("/api/admin/lends/7"));
        const Json body = jsonBody(sent);
        QCOMPARE(dump(body["start_date"]), dump(Json("2024-03-01 00:00:00.000")));
        QCOMPARE(dump(body["finish_date"]), dump(Json("2024-03-08 00:00:00.000")));
        // The choice shown as "Yes" or "No" has to go out as a JSON boolean and not as its text.
        QCOMPARE(dump(body["returned"]), dump(Json(flag)));
        QCOMPARE(dump(body["user_id"]), dump(Json(3)));
        QCOMPARE(dump(body["book_id"]), dump(Json(7)));
        QCOMPARE(dump(body["user"]["name"]), dump(Json(" Reader one")));
        QCOMPARE(dump(body["book"]["title"]), dump(Json(" Tide")));
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/lends"));
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("Lend Added Successfully")));
    }

    // The edit screen keeps the stored case of the name, sends the same id, and the
    // next form opens empty.
    void editLendFillsSendsAndResets()
    {
        // The two dates are written differently on purpose: the first carries a Z, the second has
        // no zone. Each has to keep its own form, so only the start date is shown, and later sent,
        // with the Z.
        server->enqueue(ScriptedReply::json(
            200, R"({"data":{"id":9,"start_date":"2024-03-01T00:00:00.000000Z","finish_date":"2024-03-08 00:00:00",
            "returned":true,"user":{"id":3,"name":"reader one","email":"r@x.io"},"book":{"id":7,"title":"tide","slug":"tide"}}})"));
        openAt(QStringLiteral("/admin/lends/9"));
        QCOMPARE(screen()->title(), QStringLiteral("Edit User's Lend"));
        QVERIFY(!busy());
        QTRY_COMPARE(control("user_id")->text(), QStringLiteral("3. reader one"));
        QCOMPARE(control("book_id")->text(), QStringLiteral("7. tide"));
        QCOMPARE(control("returned")->text(), QStringLiteral("Yes"));
        QCOMPARE(
            std::get<DateTime>(control("start_date")->value()).toText(), QStringLiteral("2024-03-01 00:00:00.000Z"));
        QCOMPARE(
            std::get<DateTime>(control("finish_date")->value()).toText(), QStringLiteral("2024-03-08 00:00:00.000"));
        // The only change made, so the user's id and the start date in the body must come from
        // what was loaded.
        control("returned")->setValue(QStringLiteral("No"));
        const RecordedRequest sent = saveAnswered(R"({"data":{"id":9,"returned":false}})");
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QByteArray("/api/admin/lends/9"));
        const Json body = jsonBody(sent);
        QCOMPARE(dump(body["user_id"]), dump(Json(3)));
        QCOMPARE(dump(body["returned"]), dump(Json(false)));
        QCOMPARE(dump(body["start_date"]), dump(Json("2024-03-01 00:00:00.000Z")));
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/lends"));
        QTRY_VERIFY(messagesOn(app.get()).contains(QStringLiteral("Lend Updated Successfully")));
        // The plain navigateTo() is enough here, because after the save the list is current and no
        // changed form is left to ask about.
        app->router().navigateTo(QStringLiteral("/admin/lends/create"));
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/lends/create"));
        // Beyond holding no value, a control must not count as touched, so the new form does not
        // take over the state of the one just saved.
        for (const char* name : {"user_id", "start_date", "finish_date", "book_id", "returned"}) {
            QVERIFY2(isAbsent(control(name)->value()), name);
            QVERIFY2(!control(name)->touched(), name);
        }
    }

    // A loaded lend without a user, book or returned flag, or with a date that does
    // not read, leaves those fields empty, whatever another form held.
    void editLendMissingFieldsStayEmpty()
    {
        openAt(QStringLiteral("/admin/lends/create"));
        control("user_id")->setValue(QStringLiteral("3. Reader one"));
        control("start_date")->setValue(DateTime::localMidnight(QDate(2024, 3, 1)));
        // "soon" is no date, and the user and the returned flag are missing altogether. Only the
        // book can be shown, so the wait below is for its text.
        server->enqueue(ScriptedReply::json(
            200, R"({"data":{"id":9,"start_date":"soon","book":{"id":7,"title":"tide","slug":"tide"}}})"));
        app->router().navigateToUnasked(QStringLiteral("/admin/lends/9"));
        QTRY_COMPARE(control("book_id")->text(), QStringLiteral("7. tide"));
        QVERIFY(isAbsent(control("user_id")->value()));
        QVERIFY(isAbsent(control("start_date")->value()));
    }

    void drawerOnlyBelow768_data()
    {
        // The two widths lie on either side of the limit: 767 is the last one with a drawer, 768
        // the first without.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("drawer");
        QTest::newRow("767") << 767 << true;
        QTest::newRow("768") << 768 << false;
    }

    // The forms sit in the administration frame: below 768 the sidebar is a drawer.
    void drawerOnlyBelow768()
    {
        QFETCH(int, width);
        QFETCH(bool, drawer);
        openAt(QStringLiteral("/admin/users/create"), width);
        // The screen's own answer and the visible button are checked separately, since the button
        // in the title bar must follow the state of the frame.
        QCOMPARE(screen()->hasDrawer(), drawer);
        QCOMPARE(screen()->appbar()->drawerButton()->isVisible(), drawer);
    }

    void backLeadsToTheList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listPath");
        QTest::newRow("CreateBook") << "/admin/books/create"
                                    << "/admin/books";
        QTest::newRow("CreateCategory") << "/admin/categories/create"
                                        << "/admin/categories";
        QTest::newRow("CreateAuthor") << "/admin/authors/create"
                                      << "/admin/authors";
        QTest::newRow("CreatePublisher") << "/admin/publishers/create"
                                         << "/admin/publishers";
        QTest::newRow("CreateUser") << "/admin/users/create"
                                    << "/admin/users";
        QTest::newRow("CreateLend") << "/admin/lends/create"
                                    << "/admin/lends";
    }

    void backLeadsToTheList()
    {
        QFETCH(QString, path);
        QFETCH(QString, listPath);
        openAt(path);
        // Nothing has been typed, so the form must leave for its list without asking first.
        QTest::mouseClick(screen()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), listPath);
    }

    // Every way out of a changed form asks first; "Cancel" keeps the form and what was
    // typed, "Yes" leaves. A form typed back to what it showed leaves without asking.
    void leavingAChangedFormAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Back") << "back";
        QTest::newRow("Alt+Left") << "alt+left";
        QTest::newRow("sidebar") << "sidebar";
        QTest::newRow("title bar's Homepage") << "homepage";
    }

    void leavingAChangedFormAsksFirst()
    {
        QFETCH(QString, way);
        openAt(QStringLiteral("/admin/categories/create"));
        // Performs the way out that the row names. It is kept in a lambda because each row leaves
        // twice, once to cancel and once to confirm. Sidebar item 2 is used because the form
        // belongs to item 1, so the click asks for a different page.
        const auto leave = [this, way] {
            if (way == QLatin1String("back"))
                QTest::mouseClick(screen()->backButton(), Qt::LeftButton);
            else if (way == QLatin1String("alt+left"))
                QTest::keyClick(app.get(), Qt::Key_Left, Qt::AltModifier);
            else if (way == QLatin1String("sidebar"))
                QTest::mouseClick(app->findChild<Sidebar*>()->itemButton(2), Qt::LeftButton);
            else
                app->router().navigateTo(QStringLiteral("/"));
        };
        // Looks for a visible dialog only, because one that has been answered may still exist as a
        // hidden child of the window when the second question is due.
        const auto question = [this]() -> QuestionDialog* {
            for (auto* dialog : app->findChildren<QuestionDialog*>())
                if (dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        // Typed as key strokes into the line edit and not set through the control, so the form
        // learns of the change the way it does from a user.
        QTest::keyClicks(screen()->findChild<QLineEdit*>(), QStringLiteral("Poetry"));
        leave();
        QTRY_VERIFY(question());
        QCOMPARE(question()->titleLabel()->text(), QStringLiteral("Leave this form?"));
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        // Waits longer than the router's spacing between moves. A move made in spite of "Cancel"
        // would show by then, and the second leave() does not fall within that interval.
        QTest::qWait(Router::navigateSpacingMs + 100);
        QCOMPARE(app->router().currentPath(), QStringLiteral("/admin/categories/create"));
        QCOMPARE(control("category_name")->text(), QStringLiteral("Poetry"));
        // A declined move selects nothing: the item stays the one of the form shown (Categories).
        QCOMPARE(app->findChild<Sidebar*>()->controller().selectedIndex(), 1);

        leave();
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->okButton(), Qt::LeftButton);
        // Checks only that the form was left, because the ways out lead to different pages.
        QTRY_VERIFY(app->router().currentPath() != QStringLiteral("/admin/categories/create"));
    }

    void anUnchangedFormLeavesAtOnce()
    {
        openAt(QStringLiteral("/admin/categories/create"));
        // A letter is typed and deleted again, so the field has been edited but shows its first
        // content. The move must depend on the content and not on the fact that something was
        // typed.
        QTest::keyClicks(screen()->findChild<QLineEdit*>(), QStringLiteral("P"));
        QTest::keyClick(screen()->findChild<QLineEdit*>(), Qt::Key_Backspace);
        QTest::mouseClick(screen()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(app->router().currentPath(), QStringLiteral("/admin/categories"));
    }
};

// Supplies main() with the application object that widgets need, and runs the private slots with
// their _data tables. The class with Q_OBJECT is declared in a .cpp, so its generated moc code has
// to be included after it.
QTEST_MAIN(AdminFormsTest)
#include "tst_admin_forms.moc"
