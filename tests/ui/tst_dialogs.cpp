// In-window dialogs driven by the keyboard and the mouse: how each answer closes them.
#include "ui/widgets/dialog/question_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;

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
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void confirmationShowsItsQuestion()
    {
        QPointer<QuestionDialog> dialog = openDialog(
            {.title = QStringLiteral("Are you sure?"), .description = QStringLiteral("Delete it?"), .confirm = true});
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Are you sure?"));
        QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("Delete it?"));
        QCOMPARE(dialog->okButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog->accessibleName(), QStringLiteral("Are you sure?"));
        QCOMPARE(dialog->accessibleDescription(), QStringLiteral("Delete it?"));
    }

    // Which answer each way out of the dialog gives; every way closes it and frees it.
    void waysOut_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");  // empty: the dialog stays open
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
        connect(dialog, &QuestionDialog::accepted, this, [&] { answers << QStringLiteral("accepted"); });
        connect(dialog, &QuestionDialog::rejected, this, [&] { answers << QStringLiteral("rejected"); });
        connect(dialog, &QuestionDialog::dismissed, this, [&] { answers << QStringLiteral("dismissed"); });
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
        QCOMPARE(answers, QStringList{answer});
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
