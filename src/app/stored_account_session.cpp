/*
 * Connects the account session interface to the session store: the user and its change signal come
 * from SharedKeyValue, and signing out runs the function given at construction.
 */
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
    // Calling an empty std::function would throw, so without an action nothing happens.
    if (m_startLogout)
        m_startLogout();
}

QMetaObject::Connection StoredAccountSession::whenUserChanges(QObject* receiver, std::function<void()> reaction)
{
    return QObject::connect(&SharedKeyValue::changes(), &SessionChanges::userChanged, receiver, std::move(reaction));
}
