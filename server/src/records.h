// JSON forms of the records the API returns, read straight from the database.
// Key orders follow what the client writes and reads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "api.h"

namespace sb {

// Categories, authors and publishers: a name and a slug, each with its books.
struct NamedFamily {
    std::string table;  // "categories"
    std::string singular;  // "category", for messages
    bool timestamps;  // authors carry no time stamps in their JSON
    std::string booksFilter;  // SQL condition on books b selecting this record's books (?1 = its id)
    // Whether two records may not share a name: two categories of one name
    // could not be told apart where readers browse them; authors and
    // publishers of one name do exist.
    bool uniqueNames;
};

const NamedFamily& categories();
const NamedFamily& authors();
const NamedFamily& publishers();

// {"id","name","slug"[,"created_at","updated_at"]} of the record, or nullopt.
std::optional<Json> loadNamed(Connection& db, const NamedFamily& family, std::int64_t id);
std::optional<std::int64_t> namedIdBySlug(Connection& db, const NamedFamily& family, const std::string& slug);

// Users with their nested role, in the order of the ids given.
Json loadUsers(Connection& db, const std::vector<std::int64_t>& ids);
std::optional<Json> loadUser(Connection& db, std::int64_t id);
Json roleJson(Connection& db, std::int64_t id);

// Lends with their book and user, in the order of the ids given.
Json loadLends(Connection& db, const std::vector<std::int64_t>& ids, const std::string& baseUrl);
std::optional<Json> loadLend(Connection& db, std::int64_t id, const std::string& baseUrl);

// Deletes the record that `resolve` finds from the request path (it throws 404
// for an unknown one, or whatever else refuses the delete; it runs inside the
// delete's write transaction) and answers "Deleted.". `table` is one of the program's own.
void deleteFromPath(
    RequestContext& ctx, const std::string& table, const std::function<std::int64_t(RequestContext&)>& resolve);

// The ids as a JSON array text, for "IN (SELECT value FROM json_each(?))".
std::string idArrayText(const std::vector<std::int64_t>& ids);

// Runs a query whose only column is an id and collects the ids.
std::vector<std::int64_t> collectIds(Statement& st);

// Whether `table` (one of the program's own) has a row with this id.
bool recordExists(Connection& db, const std::string& table, std::int64_t id);

// The text, or JSON null when there is none.
Json nullable(const std::optional<std::string>& text);

// The records of `byId` in the order of `ids`, leaving out ids it lacks.
Json inOrder(const std::vector<std::int64_t>& ids, std::unordered_map<std::int64_t, Json>&& byId);

// Runs `selectUpToIn` (a query ending "WHERE x.id IN (" whose first column is the
// record's id) over `ids`, makes each row a record with `record` and returns them in
// the order of `ids`, leaving out ids no row has.
Json loadInOrder(Connection& db, const std::string& selectUpToIn, const std::vector<std::int64_t>& ids,
    const std::function<Json(Statement&)>& record);

}  // namespace sb
