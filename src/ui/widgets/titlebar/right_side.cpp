#include "ui/widgets/titlebar/right_side.h"

#include "app/theme.h"

#include "app/app_context.h"
#include "core/helper/string_extension.h"
#include "routes/router.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/titlebar/drag_area.h"
#include "ui/widgets/titlebar/window_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr int accountButtonHeight = 30;
}

RightSide::RightSide(const AppContext& context, Colors colors, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new DragArea(0, this), 1);

    m_accountButton = new QPushButton(this);
    m_accountButton->setObjectName(QStringLiteral("accountButton"));
    m_accountButton->setFixedHeight(accountButtonHeight);
    m_accountButton->setCursor(Qt::PointingHandCursor);
    m_accountButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                  " border-radius: %3px; padding: 0 6px 0 12px; }")
                                       .arg(colors.accountButton.name(), Theme::color::css(Theme::color::text))
                                       .arg(Theme::radius::accountButton));
    auto* buttonRow = new QHBoxLayout(m_accountButton);
    buttonRow->setContentsMargins(12, 0, 6, 0);
    buttonRow->setSpacing(4);
    m_accountLabel = new QLabel(m_accountButton);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    m_accountLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(Theme::color::css(Theme::color::text)));
    m_accountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_accountLabel);
    buttonRow->addWidget(new IconLabel(MaterialIcon::arrowDropDown, 20, Theme::color::of(Theme::color::text)));
    connect(m_accountButton, &QPushButton::clicked, this, &RightSide::openMenu);
    row->addWidget(m_accountButton, 0, Qt::AlignVCenter);

    row->addWidget(new DragArea(10, this));
    m_windowButtons = new WindowButtons(colors.windowButtons, colors.windowButtonsHover, this);
    row->addWidget(m_windowButtons, 0, Qt::AlignTop);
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

QCoro::Task<> RightSide::loadUser()
{
    QPointer<RightSide> self(this);
    AccountSession& account = m_context.account();
    std::optional<User> user;
    try {
        user = co_await account.storedUser();
    } catch (...) {
        // An unreadable store is shown like an empty one: the visitor's menu.
    }
    if (!self)
        co_return;
    m_user = std::move(user);
    m_loaded = true;
    redraw();
    Q_EMIT userArrived();
}

void RightSide::redraw()
{
    m_accountLabel->setText(m_user ? toCapitalized(m_user->name.value_or(QString())) : tr("Account"));
    m_accountButton->setMinimumWidth(m_accountButton->layout()->sizeHint().width());
}

void RightSide::openMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("accountMenu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { height: %1px; padding: 0 24px; }").arg(menuEntryHeight));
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
}
