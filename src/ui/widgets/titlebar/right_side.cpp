#include "ui/widgets/titlebar/right_side.h"

#include "ui/theme/theme.h"

#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/widgets/support/custom_button.h"
#include "ui/widgets/support/elided_label.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/titlebar/drag_area.h"
#include "ui/widgets/titlebar/window_buttons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr int accountButtonHeight = 30;
constexpr int addressIconSize = 18;
constexpr int addressButtonWidth = 36;
}  // namespace

RightSide::RightSide(const AppContext& context, Colors colors, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new DragArea(0, this), 1);

    // Where the library is can be changed before anyone signs in, so the way to it is
    // here on every title bar rather than in the account menus.
    m_addressButton = new CustomButton([this] { m_context.openLibraryAddress(); }, colors.windowButtonsHover,
        new IconLabel(MaterialIcon::dns, addressIconSize, Theme::color::of(Theme::color::text)), colors.windowButtons,
        this);
    m_addressButton->setObjectName(QStringLiteral("libraryAddressButton"));
    m_addressButton->setAccessibleName(tr("Library address"));
    m_addressButton->setToolTip(tr("Library address (Ctrl+,)"));
    m_addressButton->setCursor(Qt::PointingHandCursor);
    // Narrower than a window button: the smallest window still shows every piece whole.
    m_addressButton->setFixedSize(addressButtonWidth, accountButtonHeight);
    row->addWidget(m_addressButton, 0, Qt::AlignVCenter);

    m_accountButton = new QPushButton(this);
    m_accountButton->setObjectName(QStringLiteral("accountButton"));
    m_accountButton->setFixedHeight(accountButtonHeight);
    m_accountButton->setCursor(Qt::PointingHandCursor);
    // The focus ring is the button's own border (transparent until focused), so it
    // lies exactly around the button instead of the style's dotted frame, which the
    // padding shifted and the bar clipped.
    // The rest of its look is the theme's; the fill is its bar's, a value each bar
    // passes at run time, which a role (a fixed rule of the application sheet) cannot
    // carry: the one per-widget sheet of the program.
    m_accountButton->setStyleSheet(
        QStringLiteral("#accountButton { background: ") + colors.accountButton.name() + QStringLiteral("; }"));
    // Reached with Tab, not by a click, so a focused button means the keyboard is
    // in use; Enter opens the menu too (Space already clicks a button).
    m_accountButton->setFocusPolicy(Qt::TabFocus);
    m_accountButton->installEventFilter(this);
    auto* buttonRow = new QHBoxLayout(m_accountButton);
    buttonRow->setContentsMargins(Theme::space::medium, 0, Theme::space::compact, 0);
    buttonRow->setSpacing(Theme::space::tiny);
    m_accountLabel = new QLabel(m_accountButton);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    m_accountLabel->setTextFormat(Qt::PlainText);  // a name is shown as written, never as markup
    m_accountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_accountLabel);
    buttonRow->addWidget(new IconLabel(MaterialIcon::arrowDropDown, 20, Theme::color::of(Theme::color::text)));
    connect(m_accountButton, &QPushButton::clicked, this, &RightSide::openMenu);
    row->addWidget(m_accountButton, 0, Qt::AlignVCenter);

    row->addWidget(new DragArea(10, this));
    m_windowButtons = new WindowButtons(colors.windowButtons, colors.windowButtonsHover, this);
    row->addWidget(m_windowButtons, 0, Qt::AlignTop);
    redraw();
    // Signing in or out, or the service ending the session, may happen while this
    // bar stays on screen: it must never show a user who is no longer signed in.
    context.account().whenUserChanges(this, [this] { reloadUser(); });
}

void RightSide::reloadUser()
{
    if (!m_loadStarted)
        return;  // not shown yet: the first showing loads the user
    if (m_menu)
        m_menu->close();  // its entries were made for the user before
    loadUser();
}

void RightSide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A wider window gives a long name more room before it is cut.
    if (Theme::size::accountLabelRoom(window()->width()) != m_labelRoom)
        redraw();
}

void RightSide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        loadUser();
    }
}

void RightSide::loadUser()
{
    // A newer load (the session changed again) replaces this one.
    auto loading = m_context.account().storedUser();
    m_loads.run(
        this, std::move(loading), [this](std::optional<User> user) { showUser(std::move(user)); },
        // An unreadable store is shown like an empty one: the visitor's menu.
        [this](const QString&) { showUser(std::nullopt); });
}

void RightSide::showUser(std::optional<User> user)
{
    m_user = std::move(user);
    m_loaded = true;
    redraw();
    Q_EMIT userArrived();
}

void RightSide::redraw()
{
    // The name as the user wrote it: the capitalising rule would make "Anne-Marie
    // McDonald" "Anne-marie mcdonald".
    const QString label = m_user ? m_user->name.value_or(QString()) : tr("Account");
    // A long name is shortened with an ellipsis (the whole name in the tooltip), so
    // the bar keeps its size and the window buttons stay in reach on small windows.
    m_labelRoom = Theme::size::accountLabelRoom(window()->width());
    const QString shown = m_accountLabel->fontMetrics().elidedText(label, Qt::ElideRight, m_labelRoom);
    m_accountLabel->setText(shown);
    m_accountButton->setToolTip(shown == label ? QString() : plainToolTip(label));
    // The label is a child, not the button's text: name the button with the whole name.
    m_accountButton->setAccessibleName(label);
    m_accountButton->setAccessibleDescription(tr("Account menu"));
    m_accountButton->setMinimumWidth(m_accountButton->layout()->sizeHint().width());
}

void RightSide::openMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("accountMenu"));
    // The entry under the pointer or picked with the arrow keys is highlighted.
    Router& router = m_context.router();
    AccountSession& account = m_context.account();
    auto add = [this](const QString& text, std::function<void()> action) {
        connect(m_menu->addAction(text), &QAction::triggered, this, std::move(action));
    };
    if (!m_user) {
        add(tr("Sign In"), [&router] { router.replaceWith(QStringLiteral("/auth/login")); });
        add(tr("Register"), [&router] { router.replaceWith(QStringLiteral("/auth/register")); });
    } else {
        if (m_user->isAdmin())
            add(tr("Dashboard"), [&router] { router.replaceWith(QStringLiteral("/admin/books")); });
        add(tr("Lend List"), [&router] { router.open(QStringLiteral("/lend")); });
        add(tr("Logout"), [&router, &account] {
            account.startLogout();  // not awaited: the sign-in screen shows at once
            router.replaceWith(QStringLiteral("/auth/login"));
        });
    }
    m_menu->popup(m_accountButton->mapToGlobal(QPoint(0, m_accountButton->height())));
    // Opened from the keyboard, the first entry is ready for the arrow keys and Enter.
    if (m_accountButton->hasFocus() && !m_menu->actions().isEmpty())
        m_menu->setActiveAction(m_menu->actions().constFirst());
}

bool RightSide::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_accountButton && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openMenu();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
