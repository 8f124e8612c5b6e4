#pragma once

#include "models/json.h"
#include "models/role.h"

#include <QString>
#include <optional>

struct User {
    std::optional<int> id;
    std::optional<QString> name;  // required when read
    std::optional<QString> email;  // required when read
    std::optional<QString> address;
    std::optional<Role> role;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> card;  // the library card number, where the library has cards

    static User fromJson(const Json& json);
    Json toJson() const;
    // The registration body: exactly "name", "email", "address".
    Json forRegister() const;
    bool isAdmin() const { return role && role->name == QStringLiteral("admin"); }
    bool operator==(const User&) const = default;
    std::size_t hash() const;
};
