#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// What the title bars know of the stored user: enough for the label and the menu.
struct AccountUser {
    std::optional<QString> name;
    std::optional<QString> roleName;

    bool isAdmin() const { return roleName == QStringLiteral("admin"); }
};

// The title bars' two needs from the session: reading the stored user and starting
// the sign-out. The program backs it with the session store and the shared
// authentication holder; tests back it with their own.
class AccountSession {
public:
    virtual ~AccountSession() = default;
    virtual QCoro::Task<std::optional<AccountUser>> storedUser() = 0;
    // Starts the sign-out and returns at once; never fails.
    virtual void startLogout() = 0;
};
