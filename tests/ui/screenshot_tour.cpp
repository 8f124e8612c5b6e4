// Walks the real window through a few states and saves a picture of each, for a
// person to look at. Run by scripts/screenshots under Xvfb; not a test.
#include "app/busy_overlay.h"
#include "app/my_app.h"
#include "routes/router.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {
void save(QWidget* widget, const QDir& dir, const QString& name)
{
    QTest::qWait(400);  // let entrance animations finish
    widget->grab().save(dir.filePath(name + QStringLiteral(".png")));
}
}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    MyApp app;
    app.showCentred();
    if (!QTest::qWaitForWindowExposed(&app))
        return 1;

    save(&app, out, QStringLiteral("home"));
    save(app.findChild<AppBarWidget*>(), out, QStringLiteral("titlebar"));
    auto* right = app.findChild<RightSide*>();
    QTest::mouseClick(right->accountButton(), Qt::LeftButton);
    save(right->accountMenu(), out, QStringLiteral("account-menu"));
    right->accountMenu()->close();

    CustomSnackbar(&app.messages())
        .showMaterial(QStringLiteral("Oh No!"), ContentType::failure,
            QStringLiteral("The service could not be reached. Check your connection and try again."));
    save(&app, out, QStringLiteral("failure-card"));
    CustomSnackbar(&app.messages()).showSnackbar(QStringLiteral("Hooray!"), QStringLiteral("Book Added Successfully"));
    save(&app, out, QStringLiteral("cards-and-snackbar"));

    app.busyOverlay().show();
    save(&app, out, QStringLiteral("busy"));
    app.busyOverlay().hide();

    // The account screens, once as opened and once with every message showing.
    for (const char* path : {"/auth/login", "/auth/register", "/auth/forgot"}) {
        app.router().replaceWith(QString::fromLatin1(path));
        QTest::qWait(400);  // the fade-in
        const QString name = QString::fromLatin1(path).mid(6);
        save(&app, out, name);
        for (auto* button : app.router().currentScreen()->findChildren<QPushButton*>())
            if (button->text() == "Sign In" || button->text() == "Register" || button->text() == "Reset Password")
                button->click();
        save(&app, out, name + QStringLiteral("-invalid"));
    }
    app.resize(700, 800);
    app.router().replaceWith(QStringLiteral("/auth/register"));
    QTest::qWait(400);
    save(&app, out, QStringLiteral("register-narrow"));
    app.resize(1280, 800);

    app.router().replaceWith(QStringLiteral("/admin/books"));
    save(&app, out, QStringLiteral("admin"));
    app.resize(700, 600);
    save(&app, out, QStringLiteral("admin-narrow"));
    app.router().navigateTo(QStringLiteral("/no/such/page"));
    save(&app, out, QStringLiteral("not-found"));
    return 0;
}
