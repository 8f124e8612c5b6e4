#pragma once

#include "core/helper/call_guard.h"
#include "core/service/service_settings.h"
#include "ui/pages/admin/admin_inner_screen.h"

class BackupBar;
class DashboardView;
class QLabel;
class QPushButton;
struct LibraryStats;

// The administration's "/admin/dashboard": how the library is used, from one
// request to the service (GET /admin/stats), asked again with "Refresh". Beside it,
// for a signed-in administrator of a library that offers it, "Download backup…".
class Dashboard : public AdminInnerScreen {
    Q_OBJECT
public:
    explicit Dashboard(const AppContext& context, QWidget* parent = nullptr);

    void reload();
    DashboardView* view() const { return m_view; }
    BackupBar* backup() const { return m_backup; }

private:
    void followBackup();

    ServiceSettings m_settings;
    CallGuard m_loading;
    CallGuard m_account;
    bool m_signedInAdmin = false;
    BackupBar* m_backup;
    QLabel* m_status;
    QPushButton* m_refresh;
    DashboardView* m_view;
};
