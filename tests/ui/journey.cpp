/*
 * Drives the real window with mouse and key events and reads back what it shows, with a service
 * process of its own behind it. Targets are found among the widgets on screen by text, accessible
 * name or form control name, and a move that misses its target or runs out of time returns false.
 * Waits run the Qt event loop, so replies and animations go on meanwhile. Signing in and out are
 * built from the smaller moves and judged by the router's path and the busy covers. A QApplication
 * must exist before a journey is made.
 */
#include "journey.h"

#include "app_under_test.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/pages/admin/list/admin_list_page.h"
#include "ui/pages/auth/auth_screen.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"
#include "ui/widgets/custom_field/custom_text_field.h"
#include "ui/widgets/custom_field/field_shell.h"
#include "ui/widgets/sidebar/sidebar.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/titlebar/right_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

namespace journey {

namespace {

// Visible on screen: itself and every ancestor shown.
bool shown(const QWidget* widget)
{
    // Qt reports a widget as disabled when an ancestor is, so a button under a disabled parent
    // does not count either. Null gives false.
    return widget && widget->isVisible() && widget->isEnabled();
}

// The widgets a person can reach now: those of an open dialog when one is open,
// otherwise those of the current screen and the window around it.
QList<QWidget*> reachable(const MyApp& app)
{
    // Only modal windows of their own count here. A dialog drawn inside the main window is among
    // its children and is found through it.
    QList<QWidget*> roots;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &app && top->isVisible() && top->isModal())
            roots.append(top);
    // With a modal window open the main window is left out, since Qt blocks input to it. The
    // const_cast is needed because the list holds non-const widgets.
    if (roots.isEmpty())
        roots.append(const_cast<MyApp*>(&app));
    return roots;
}

}  // namespace

QSize smallest()
{
    return {Theme::size::windowMinimumWidth, Theme::size::windowMinimumHeight};
}

// The order matters: the session store is emptied before the window is built, so nobody is signed
// in, and the service starts first because its port goes into the window's base URL.
Journey::Journey(QSize size)
{
    useEmptySessionStore();
    m_service = std::make_unique<sbtest::ServerProcess>();
    ServiceSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(m_service->port()));
    m_app = std::make_unique<MyApp>(settings);
    m_app->resize(size);
    m_app->show();
    QTest::qWaitForWindowExposed(m_app.get());
}

Journey::~Journey()
{
    // The window goes before the service it talks to.
    m_app.reset();
    // Member order gives the same result, since m_app is declared after m_service. The explicit
    // resets keep it so if the members are reordered.
    m_service.reset();
}

// Logs in over the service's API on each call, apart from whoever is signed in at the window.
std::string Journey::adminToken() const
{
    return api().login(sbtest::adminEmail, sbtest::adminPassword);
}

bool Journey::signIn(const std::string& email, const std::string& password)
{
    // Already on the sign-in screen, for instance after signOut(), the account menu is skipped.
    if (path() != QStringLiteral("/auth/login")) {
        if (!chooseFromAccountMenu(QStringLiteral("Sign In")) || !waitForPath(QStringLiteral("/auth/login")))
            return false;
    }
    if (!type(QStringLiteral("email"), QString::fromStdString(email))
        || !type(QStringLiteral("password"), QString::fromStdString(password)) || !click(QStringLiteral("Sign In")))
        return false;
    // Leaving /auth counts as success, because an administrator and a reader may land on different
    // paths. The idle wait has its own 15 seconds on top of these.
    return QTest::qWaitFor([this] { return !path().startsWith(QStringLiteral("/auth")); }, 15000) && waitUntilIdle();
}

bool Journey::signInAsAdmin()
{
    return signIn(sbtest::adminEmail, sbtest::adminPassword);
}

bool Journey::signInAsReader()
{
    return signIn(sbtest::readerEmail, sbtest::readerPassword);
}

bool Journey::chooseFromAccountMenu(const QString& entry)
{
    RightSide* bar = nullptr;
    // Several title bars can exist at once; the last visible one found is used.
    for (auto* candidate : m_app->findChildren<RightSide*>())
        if (candidate->isVisible())
            bar = candidate;
    if (!bar)
        return false;
    // The title bar reads the stored user first.
    if (!QTest::qWaitFor([bar] { return bar->userLoaded(); }, 5000))
        return false;
    // The menu has to open without blocking, as the wait for it starts only when this click
    // returns.
    QTest::mouseClick(bar->accountButton(), Qt::LeftButton);
    QMenu* menu = bar->accountMenu();
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == entry) {
            // actionGeometry() is in the menu's own coordinates, which is what mouseClick()
            // expects.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    // An open pop-up would take the input of the next move, so the menu is closed when the entry
    // is missing.
    menu->close();
    return false;
}

bool Journey::signOut()
{
    if (!chooseFromAccountMenu(QStringLiteral("Logout")) || !waitForPath(QStringLiteral("/auth/login")))
        return false;
    // The sign-in screen covers its card until the sign-out request has ended.
    return QTest::qWaitFor(
        [this] {
            auto* login = qobject_cast<AuthScreen*>(m_app->router().currentScreen());
            return login && !login->busyCover()->isVisible();
        },
        10000);
}

// Compares the whole text, so a mnemonic's ampersand counts as part of it. The first match wins.
QAbstractButton* Journey::button(const QString& text) const
{
    for (QWidget* root : reachable(*m_app))
        for (auto* candidate : root->findChildren<QAbstractButton*>())
            if (shown(candidate) && (candidate->text() == text || candidate->accessibleName() == text))
                return candidate;
    return nullptr;
}

// Polls for up to 5 seconds, so a button that appears or becomes enabled late is still clicked.
// The last poll leaves it in target.
bool Journey::click(const QString& text)
{
    QAbstractButton* target = nullptr;
    if (!QTest::qWaitFor([&] { return (target = button(text)) != nullptr; }, 5000))
        return false;
    QTest::mouseClick(target, Qt::LeftButton);
    return true;
}

// Does not wait, unlike click(): the sidebar and its item must be showing when this is called.
bool Journey::clickSidebar(const QString& label)
{
    for (auto* sidebar : m_app->findChildren<Sidebar*>()) {
        if (!sidebar->isVisible())
            continue;
        for (auto* item : sidebar->findChildren<QAbstractButton*>())
            if (shown(item) && item->accessibleName() == label) {
                QTest::mouseClick(item, Qt::LeftButton);
                return true;
            }
    }
    return false;
}

// Finds the row first, then works out where its button lies from the page's definition, and clicks
// that spot.
bool Journey::pressRowButton(const QString& cellText, const QString& label)
{
    AdminListPage* page = nullptr;
    int row = -1;
    const bool found = QTest::qWaitFor(
        [&] {
            // The page is read again on each poll, since the router may still be changing screens.
            page = listPage();
            if (!page)
                return false;
            CustomDatatable* table = page->table();
            for (int i = 0; i < table->rowCount(); ++i) {
                const std::optional<DatatableRow> shown = table->handle().rowAt(i);
                bool matches = shown->key().toString() == cellText;
                // A cell must equal the text: "Ann" does not match "Anna". The first matching row
                // wins.
                for (const QVariant& value : shown->cells())
                    matches = matches || value.toString() == cellText;
                if (matches) {
                    row = i;
                    return true;
                }
            }
            return false;
        },
        10000);
    if (!found)
        return false;
    // The row's buttons in the order the list page draws them.
    QStringList labels;
    // The index in this list selects the button. With all three present, Return is 0, Edit 1 and
    // the delete label 2; without Return, Edit is 0. Keep it in step with the list page.
    if (page->definition().returnsLends())
        labels.append(QStringLiteral("Return"));
    if (page->definition().editable)
        labels.append(QStringLiteral("Edit"));
    if (!page->definition().deleteLabel.isEmpty())
        labels.append(page->definition().deleteLabel);
    CustomDatatable* table = page->table();
    // Scrolled to first, so that the rectangle taken next lies inside the viewport.
    table->view()->scrollTo(table->view()->model()->index(row, 0));
    // A label the page does not offer gives index -1. An empty rectangle is taken as no such
    // button.
    const QRect at = table->buttonRect(row, QStringLiteral("action"), int(labels.indexOf(label)));
    if (at.isEmpty())
        return false;
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, at.center());
    return true;
}

bool Journey::type(const QString& controlName, const QString& text)
{
    for (QWidget* root : reachable(*m_app)) {
        for (auto* field : root->findChildren<CustomTextField*>()) {
            if (!field->isVisible() || field->control()->name() != controlName)
                continue;
            QWidget* editor = field->editor();
            if (!editor->isEnabled())
                return false;
            editor->setFocus();
            // Editors other than QLineEdit are selected with Ctrl+A, as they share no selectAll()
            // through QWidget.
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->selectAll();
            else
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            // Deleting separately means that an empty text clears the field.
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, text);
            return true;
        }
    }
    return false;
}

// Reads the form control's text, not the editor's, and looks through FieldShell widgets where
// type() looks for CustomTextField. An empty result can also mean an empty field.
QString Journey::fieldText(const QString& controlName) const
{
    for (QWidget* root : reachable(*m_app))
        for (auto* field : root->findChildren<FieldShell*>())
            if (field->isVisible() && field->control()->name() == controlName)
                return field->control()->text();
    return {};
}

bool Journey::waitForPath(const QString& wanted, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return path() == wanted; }, timeoutMs);
}

// Returns true at once when the overlay is not up, so call it after the overlay has been raised.
bool Journey::waitUntilIdle(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return !m_app->busyOverlay().isVisible(); }, timeoutMs);
}

QString Journey::path() const
{
    return m_app->router().currentPath();
}

// The inner screen comes first, because inside the administration the router's current screen is
// the shell around it.
QWidget* Journey::screen() const
{
    if (QWidget* inner = m_app->router().currentInnerScreen())
        return inner;
    return m_app->router().currentScreen();
}

AdminListPage* Journey::listPage() const
{
    return qobject_cast<AdminListPage*>(m_app->router().currentInnerScreen());
}

QStringList Journey::cards() const
{
    return uitest::cardTexts(m_app.get());
}

bool Journey::waitForCard(const QString& part, int timeoutMs) const
{
    // Only cards visible at a poll are seen; one that has already gone is not matched.
    return QTest::qWaitFor(
        [&] {
            for (const QString& card : cards())
                if (card.contains(part))
                    return true;
            return false;
        },
        timeoutMs);
}

void Journey::closeCards()
{
    for (auto* card : m_app->findChildren<AwesomeSnackbarContent*>())
        if (card->isVisible() && card->closeButton())
            card->closeButton()->click();
    QTest::qWait(0);
}

void Journey::resize(QSize size)
{
    m_app->resize(size);
    QTest::qWait(50);
}

void Journey::stopService()
{
    m_service->stop();
}

// The window keeps the base URL from the constructor, so it reaches the service again only on the
// same port.
void Journey::startService()
{
    m_service->restart();
}

}  // namespace journey
