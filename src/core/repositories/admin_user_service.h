/*
 * Adds passwords and the role id to the shared user operations. Its create and update hide the
 * base versions of the same name, which take a ready body.
 */
#pragma once

#include "core/repositories/admin_collection.h"
#include "core/repositories/admin_families.h"

#include <optional>

class AdminUserService : public AdminCollection<AdminUserFamily> {
public:
    using AdminCollection::AdminCollection;

    QCoro::Task<User> create(const QString& password, const QString& passwordConfirmation, const User& user);
    // Without a password the body has no password keys (the empty text counts as given).
    QCoro::Task<User> update(int id, const std::optional<QString>& password,
        const std::optional<QString>& passwordConfirmation, const User& user);

    // The body builders are static and send nothing, so a body can be made without a service
    // object.
    static Json createBody(const QString& password, const QString& passwordConfirmation, const User& user);
    static Json updateBody(
        const std::optional<QString>& password, const std::optional<QString>& passwordConfirmation, const User& user);
};
