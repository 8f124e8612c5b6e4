// In-window dialogs driven by the keyboard and the mouse: how each answer closes them,
// and that the keyboard stays inside while one is open and comes back when it closes.
#include "ui/widgets/dialog/question_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Opens question dialogs inside a real, active window, answers them with key and mouse events, and
// checks both the signal each answer sends and where the keyboard focus ends up. Qt Test runs
// init() before and cleanup() after each test and each data row, so every run gets a new window
// with three buttons that stand for the screen behind the dialog. The helpers return a dialog that
// is already open. Since a dialog frees itself after closing, tests that look at it afterwards
// hold it in a QPointer. Focus checks compare widgets directly or the object names collected by
// visits().
class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // The window owns the three buttons; these pointers only refer to them and are set again by
    // init() for the next run.
    QPushButton* before = nullptr;
    QPushButton* opener = nullptr;
    QPushButton* after = nullptr;

    // A question with a field of its own besides its two answers.
    QuestionDialog* openQuestionWithField()
    {
        auto* dialog = new QuestionDialog(window.get(), {});
        // Parented to the panel and added before open(), so the field is already one of the
        // dialog's own controls when the dialog takes the focus.
        auto* field = new QLineEdit(dialog->panel());
        field->setObjectName(QStringLiteral("field"));
        dialog->body()->addWidget(field);
        dialog->open();
        return dialog;
    }

    // Each key goes to whichever widget has the focus at that moment, so the walk follows the real
    // focus chain. Some widget must have the focus before the first press. A press that leaves no
    // widget focused is recorded as "-".
    static QStringList visits(int presses, Qt::KeyboardModifiers modifiers)
    {
        QStringList names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            names.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
        }
        return names;
    }

    QuestionDialog* openDialog(QuestionDialog::Options options)
    {
        auto* dialog = new QuestionDialog(window.get(), std::move(options));
        dialog->open();
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        // Iterates over the addresses of the members so that the members themselves are assigned.
        // The creation order also sets the tab order, which makes "before" the window's first
        // control.
        for (QPushButton** button : {&before, &opener, &after}) {
            *button = new QPushButton(window.get());
            column->addWidget(*button);
        }
        before->setObjectName(QStringLiteral("before"));
        opener->setObjectName(QStringLiteral("opener"));
        after->setObjectName(QStringLiteral("after"));
        window->resize(800, 600);
        window->show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void confirmationShowsItsQuestion()
    {
        QPointer<QuestionDialog> dialog = openDialog(
            {.title = QStringLiteral("Are you sure?"), .description = QStringLiteral("Delete it?"), .confirm = true});
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Are you sure?"));
        QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("Delete it?"));
        // The options give no button texts, so these are the dialog's own defaults for a
        // confirmation.
        QCOMPARE(dialog->okButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // Assistive tools read these two properties, so they have to carry the same question as
        // the visible labels.
        QCOMPARE(dialog->accessibleName(), QStringLiteral("Are you sure?"));
        QCOMPARE(dialog->accessibleDescription(), QStringLiteral("Delete it?"));
    }

    // Which answer each way out of the dialog gives; every way closes it and frees it.
    void waysOut_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");  // empty: the dialog stays open
        // Three ways out for each of the two variants give six rows with the same answers for
        // both; the barrier rows follow separately because only there do the variants differ.
        for (const bool confirm : {false, true}) {
            const char* variant = confirm ? "confirmation" : "question";
            QTest::addRow("%s: ok", variant) << confirm << "ok"
                                             << "accepted";
            QTest::addRow("%s: cancel", variant) << confirm << "cancel"
                                                 << "rejected";
            QTest::addRow("%s: Escape", variant) << confirm << "escape"
                                                 << "rejected";
        }
        QTest::newRow("question: a press on the barrier") << false << "barrier"
                                                          << "dismissed";
        QTest::newRow("confirmation: a press on the barrier") << true << "barrier" << QString();
    }
    void waysOut()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QPointer<QuestionDialog> dialog = openDialog({.title = QStringLiteral("Sure?"), .confirm = confirm});
        QStringList answers;
        // All three signals write to one list, so an unexpected or repeated answer shows up next
        // to the expected one.
        connect(dialog, &QuestionDialog::accepted, this, [&] { answers << QStringLiteral("accepted"); });
        connect(dialog, &QuestionDialog::rejected, this, [&] { answers << QStringLiteral("rejected"); });
        connect(dialog, &QuestionDialog::dismissed, this, [&] { answers << QStringLiteral("dismissed"); });
        // The last branch serves "barrier": it presses the dialog widget itself at (5, 5), close
        // to its corner, instead of one of its controls.
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        if (answer.isEmpty()) {
            QVERIFY(dialog->isVisible());
            QVERIFY(answers.isEmpty());
            return;
        }
        // Comparing the whole list demands exactly one signal: for "cancel" it must be
        // {"rejected"}, with nothing before or after it.
        QCOMPARE(answers, QStringList{answer});
        // The QPointer turns null once the dialog is deleted. QTRY_VERIFY keeps the event loop
        // running meanwhile, which a deferred deletion needs.
        QTRY_VERIFY(!dialog);
    }

    // Tab and Shift+Tab go round the dialog's own controls, in order, and never reach
    // the buttons behind it.
    void tabGoesRoundTheDialog_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("turn");
        // The walk starts on the field, so each turn ends there: Tab wraps to Cancel first, while
        // Shift+Tab steps back to OK first.
        QTest::newRow("Tab") << int(Qt::NoModifier) << QStringList{"dialogCancel", "dialogOk", "field"};
        QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier) << QStringList{"dialogOk", "dialogCancel", "field"};
    }
    void tabGoesRoundTheDialog()
    {
        QFETCH(int, modifiers);
        QFETCH(QStringList, turn);
        opener->setFocus();
        openQuestionWithField()->findChild<QLineEdit*>()->setFocus();
        // Nine presses over three controls make three full rounds, so the wrap at the end is
        // crossed repeatedly. A step outside the dialog would put "before", "opener" or "after" in
        // the list.
        QCOMPARE(visits(9, Qt::KeyboardModifiers(modifiers)), turn + turn + turn);
    }

    void keyboardStartsInsideAndReturnsToTheOpener()
    {
        // The focus has to be on the opener before the dialog opens, as that is the widget
        // expected to get it back.
        opener->setFocus();
        QPointer<QuestionDialog> dialog = openQuestionWithField();
        QCOMPARE(QApplication::focusWidget(), dialog->cancelButton());  // the first of its controls
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Accepts both states after closing: already deleted, or hidden and still waiting for
        // deletion.
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    // Focus sent behind the dialog while it is open (a screen updating itself) is taken back.
    void focusBehindIsTakenBack()
    {
        opener->setFocus();
        QuestionDialog* dialog = openQuestionWithField();
        after->setFocus();
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The attempt to focus "after" must not change the place to return to; it is still the
        // opener.
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    // The control that opened the dialog is gone by the time it closes (the answer
    // rebuilt the screen): the keyboard goes to the first control of the window.
    void openerGoneFocusesTheFirstControl()
    {
        opener->setFocus();
        QuestionDialog* dialog = openQuestionWithField();
        delete opener;
        // Deleting a child also removes it from its parent, so the window will not delete it
        // again; the null keeps the member from dangling.
        opener = nullptr;
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // With the opener deleted, "before" and "after" remain, and "before" comes first in the
        // tab order.
        QCOMPARE(QApplication::focusWidget(), before);
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
