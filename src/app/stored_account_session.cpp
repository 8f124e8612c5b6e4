#include "app/stored_account_session.h"

#include "database/shared_key_value.h"

StoredAccountSession::StoredAccountSession(std::function<void()> startLogout)
    : m_startLogout(std::move(startLogout))
{
}

QCoro::Task<std::optional<User>> StoredAccountSession::storedUser()
{
    co_return co_await SharedKeyValue().getUser();
}

void StoredAccountSession::startLogout()
{
    if (m_startLogout)
        m_startLogout();
}
