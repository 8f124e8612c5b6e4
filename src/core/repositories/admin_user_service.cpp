/*
 * Builds the request bodies for user accounts and passes them to the shared create and update of
 * AdminCollection. Both bodies start from the user's JSON form and then set the keys the form
 * handles separately, replacing a key of the same name. Creating always sends a password, while
 * updating sends one only when given.
 */
#include "core/repositories/admin_user_service.h"

#include "models/json_value.h"

namespace {

// A user without a role gives an explicit null, so "role_id" is present in the body either way.
Json roleId(const User& user)
{
    return user.role ? jsonValue(user.role->id) : Json(nullptr);
}

}  // namespace

Json AdminUserService::createBody(const QString& password, const QString& passwordConfirmation, const User& user)
{
    Json body = user.toJson();
    body["password"] = jsonValue(password);
    body["password_confirmation"] = jsonValue(passwordConfirmation);
    body["role_id"] = roleId(user);
    return body;
}

Json AdminUserService::updateBody(
    const std::optional<QString>& password, const std::optional<QString>& passwordConfirmation, const User& user)
{
    Json body = user.toJson();
    body["role_id"] = roleId(user);
    // The confirmation is looked at only in here, so one passed without a password is dropped.
    if (password) {
        body["password"] = jsonValue(*password);
        body["password_confirmation"] = jsonValue(passwordConfirmation);
    }
    return body;
}

QCoro::Task<User> AdminUserService::create(
    const QString& password, const QString& passwordConfirmation, const User& user)
{
    return AdminCollection::create(createBody(password, passwordConfirmation, user));
}

QCoro::Task<User> AdminUserService::update(int id, const std::optional<QString>& password,
    const std::optional<QString>& passwordConfirmation, const User& user)
{
    return AdminCollection::update(updateBody(password, passwordConfirmation, user), id);
}
