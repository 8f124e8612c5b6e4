/*
 * Reads, writes and hashes roles and the users that hold them; a user's role is optional and goes
 * through Role's own functions. Reading insists on a name for both and on an email for a user,
 * while other missing fields stay empty.
 */
#include "models/hashing.h"
#include "models/json_reader.h"
#include "models/json_value.h"
#include "models/user.h"

Role Role::fromJson(const Json& json)
{
    const JsonReader r(json, "role");
    Role role;
    role.name = r.requiredText("name");
    role.id = r.optionalInt("id");
    role.createdAt = r.optionalText("created_at");
    role.updatedAt = r.optionalText("updated_at");
    return role;
}

Json Role::toJson() const
{
    // Absent fields are written as null, and the keys keep this order.
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["name"] = jsonValue(name);
    j["created_at"] = jsonValue(createdAt);
    j["updated_at"] = jsonValue(updatedAt);
    return j;
}

std::size_t Role::hash() const
{
    return HashBuilder().add(id).add(name).add(createdAt).add(updatedAt).result();
}

User User::fromJson(const Json& json)
{
    const JsonReader r(json, "user");
    User user;
    user.name = r.requiredText("name");
    user.email = r.requiredText("email");
    user.id = r.optionalInt("id");
    user.address = r.optionalText("address");
    user.role = r.optionalRecord<Role>("role");
    user.createdAt = r.optionalText("created_at");
    user.updatedAt = r.optionalText("updated_at");
    user.card = r.optionalText("card");
    return user;
}

Json User::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["name"] = jsonValue(name);
    j["email"] = jsonValue(email);
    j["address"] = jsonValue(address);
    j["role"] = jsonValue(role);
    j["created_at"] = jsonValue(createdAt);
    j["updated_at"] = jsonValue(updatedAt);
    if (card)  // only a library with cards knows the key
        j["card"] = jsonValue(*card);
    return j;
}

Json User::forRegister() const
{
    // Carries just the three fields below: id, role, card and the timestamps stay out even when
    // they are set. A missing address is sent as null.
    Json j = Json::object();
    j["name"] = jsonValue(name);
    j["email"] = jsonValue(email);
    j["address"] = jsonValue(address);
    return j;
}

std::size_t User::hash() const
{
    // std::hash<User> in records.h calls this, so equal users must get equal results: hash only
    // fields that operator== compares as well.
    return HashBuilder()
        .add(id)
        .add(name)
        .add(email)
        .add(address)
        .add(role)
        .add(createdAt)
        .add(updatedAt)
        .add(card)
        .result();
}
