/*
 * Builds the dashboard page and feeds it from two independent sources. reload() fetches the
 * library's figures and hands them to the view or puts the failure in the status line.
 * followBackup() watches the stored account and the service's capabilities, and shows the backup
 * bar only while both allow it.
 */
#include "ui/pages/admin/dashboard/dashboard.h"

#include "core/repositories/admin_stats_service.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "ui/context/account_session.h"
#include "ui/context/app_context.h"
#include "ui/pages/admin/dashboard/backup_bar.h"
#include "ui/pages/admin/dashboard/dashboard_view.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Dashboard::Dashboard(const AppContext& context, QWidget* parent)
    : AdminInnerScreen(context, QStringLiteral("Dashboard"), parent)
    , m_settings(context.holders().settings())
{
    setObjectName(QStringLiteral("Dashboard"));
    auto* bar = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("dashboardStatus"));
    m_status->setWordWrap(true);
    bar->addWidget(m_status, 1);
    m_backup = new BackupBar(m_settings, &context.messages(), this);
    // Stays hidden until followBackup() has learned both the account and the capabilities.
    m_backup->hide();
    bar->addWidget(m_backup);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("dashboardRefresh"));
    // As the lists' Export and Print below, and the backup beside it.
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedHeight(Theme::adminShell::listControlHeight);
    Theme::style::setRole(*m_refresh, Theme::style::Role::neutral);
    bar->addWidget(m_refresh);
    body()->addLayout(bar);
    m_view = new DashboardView(context, m_settings, this);
    body()->addWidget(m_view, 1);
    connect(m_refresh, &QPushButton::clicked, this, &Dashboard::reload);
    // Both calls come last because they use the widgets made above: the backup bar here, the
    // status line, button and view in reload().
    followBackup();
    reload();
}

void Dashboard::followBackup()
{
    CapabilitiesCubit& offered = context().holders().get<CapabilitiesCubit>();
    // The account and the capabilities can arrive in either order, so each of them runs this same
    // check over both.
    const auto refresh = [this, &offered] { m_backup->setVisible(m_signedInAdmin && offered.offered().hasBackup()); };
    connect(&offered, &CubitBase::stateChanged, this, refresh);
    m_account.run(
        this, context().account().storedUser(),
        [this, refresh](const std::optional<User>& user) {
            // No stored user counts as not an administrator. A failed lookup leaves the flag at
            // its initial false, so the bar stays hidden.
            m_signedInAdmin = user && user->isAdmin();
            refresh();
        },
        [](const QString&) {});
    // Asked for after the connection is made, so that a state change it brings about is not
    // missed.
    offered.ensureKnown();
}

void Dashboard::reload()
{
    m_status->setText(QStringLiteral("Loading the library's figures\u2026"));
    // Disabled while a request runs; both outcomes below enable it again.
    m_refresh->setEnabled(false);
    m_loading.run(
        this, AdminStatsService(m_settings).fetch(),
        [this](const LibraryStats& stats) {
            m_refresh->setEnabled(true);
            m_status->clear();
            m_view->show(stats);
        },
        [this](const QString& failure) {
            // The view is not touched on failure, so figures from an earlier load stay on screen
            // under the message.
            m_refresh->setEnabled(true);
            m_status->setText(
                (failure.isEmpty() ? QStringLiteral("The library's figures could not be loaded.") : failure)
                + QStringLiteral(" Press Refresh to try again."));
        });
}
