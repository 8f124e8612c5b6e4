// The administration API: access rules, every family's create/update/delete,
// and the book form with its cover upload.
#include <doctest/doctest.h>

#include "database.h"
#include "test_support.h"
#include <turbojpeg.h>

using namespace sbtest;

namespace {
// Covers kept: files in the data folder, or rows of the PostgreSQL library.
std::size_t coverCount()
{
    // The two kinds of library keep covers in different places, so the count has to ask the right
    // one. A test compares counts taken before and after a request, which shows covers left behind
    // or removed without knowing their names.
    if (onPostgres()) {
        const auto store = server().openStore();
        // The statement must be stepped once before its column can be read; COUNT(*) yields one
        // row even when the table is empty, so an empty library gives 0.
        auto count = store->prepare("SELECT COUNT(*) FROM covers");
        count.step();
        return static_cast<std::size_t>(count.integer(0));
    }
    const auto dir = server().dataDir() / "storage" / "covers";
    // The empty braces become a default-constructed directory_iterator, which is the end iterator,
    // so the distance is the number of entries directly in the folder. A missing folder throws
    // instead of counting as 0.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Asks for a page of one record and takes its id. Lists come newest first, so this is the most
// recently added record, which may be one that an earlier test left behind. The list must hold at
// least one record.
std::int64_t firstId(const std::string& listPath)
{
    return api().get(listPath + "?page=1&limit=1", adminToken()).body["data"]["data"][0]["id"].get<std::int64_t>();
}

// Builds the fields of a valid book except its cover, which withCover adds. The title is padded
// with two blanks at both ends, so tests that compare the stored title also check that the server
// trims it. An empty file name and content type make an item a plain form field.
httplib::MultipartFormDataItems bookForm(const std::string& title, std::vector<std::int64_t> authors,
    std::vector<std::int64_t> categories, std::int64_t publisher)
{
    httplib::MultipartFormDataItems items{{"title", "  " + title + "  ", "", ""},
        {"description", "A book made by a test.", "", ""}, {"published_at", "2023-05-17 00:00:00.000", "", ""},
        {"quantity", "3", "", ""}};
    // A list travels as repeated parts of the same name, one for an id. An empty vector therefore
    // sends no part at all, which the update test relies on to clear a book's categories.
    for (auto id : authors)
        items.push_back({"authors_id[]", std::to_string(id), "", ""});
    for (auto id : categories)
        items.push_back({"categories_id[]", std::to_string(id), "", ""});
    items.push_back({"publisher_id", std::to_string(publisher), "", ""});
    return items;
}

// Takes the form by value and returns the extended copy, so one coverless form can be reused for
// several uploads.
httplib::MultipartFormDataItems withCover(httplib::MultipartFormDataItems items, const std::string& bytes)
{
    // The quotes in the file name and the generic content type are deliberate noise: neither says
    // what kind of image this is. The type with which a cover is served later must therefore come
    // from its bytes.
    items.push_back({"thumbnail", bytes, "my \"cover\".png", "application/octet-stream"});
    return items;
}

// Turns the absolute thumbnail address of a book into a path that api() can request. rfind with
// start position 0 matches only at the beginning, so it serves as a prefix test; an address with
// another origin is returned unchanged.
std::string coverPath(const Json& book)
{
    const std::string url = book["thumbnail"];
    const std::string origin = "http://127.0.0.1:" + std::to_string(server().port());
    return url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
}
}  // namespace

TEST_CASE("every_admin_route_refuses_readers_and_visitors")
{
    // Method and path of the routes to try. The records named here need not exist for the expected
    // result: access is judged first, so an unknown id must give 401 or 403 as well, not 404.
    const std::pair<const char*, const char*> routes[] = {
        {"GET", "/api/admin/books"},
        {"GET", "/api/admin/books/the-silent-river"},
        {"POST", "/api/admin/books"},
        {"POST", "/api/admin/books/the-silent-river"},
        {"PUT", "/api/admin/books/the-silent-river"},
        {"DELETE", "/api/admin/books/the-silent-river"},
        {"GET", "/api/admin/roles"},
        {"GET", "/api/admin/users"},
        {"GET", "/api/admin/users/search/a"},
        {"GET", "/api/admin/users/1"},
        {"POST", "/api/admin/users"},
        {"PUT", "/api/admin/users/1"},
        {"DELETE", "/api/admin/users/1"},
        {"GET", "/api/admin/lends"},
        {"GET", "/api/admin/lends/search/a"},
        {"GET", "/api/admin/lends/1"},
        {"POST", "/api/admin/lends/1"},
        {"PUT", "/api/admin/lends/1"},
        {"POST", "/api/admin/lends/return/1"},
        {"DELETE", "/api/admin/lends/1"},
        {"GET", "/api/admin/categories"},
        {"GET", "/api/admin/categories/search/a"},
        {"GET", "/api/admin/categories/fiction"},
        {"POST", "/api/admin/categories"},
        {"PUT", "/api/admin/categories/fiction"},
        {"DELETE", "/api/admin/categories/fiction"},
        {"GET", "/api/admin/authors"},
        {"GET", "/api/admin/authors/search/a"},
        {"GET", "/api/admin/authors/amelia-hart"},
        {"POST", "/api/admin/authors"},
        {"PUT", "/api/admin/authors/amelia-hart"},
        {"DELETE", "/api/admin/authors/amelia-hart"},
        {"GET", "/api/admin/publishers"},
        {"GET", "/api/admin/publishers/search/a"},
        {"GET", "/api/admin/publishers/juniper-house"},
        {"POST", "/api/admin/publishers"},
        {"PUT", "/api/admin/publishers/juniper-house"},
        {"DELETE", "/api/admin/publishers/juniper-house"},
    };
    // One body serves every route. Its name alone would be enough to create a category, author or
    // publisher, so a route that let the request through would really write something.
    const Json body = {{"name", "Intruder"}, {"user_id", 2}, {"book_id", 1}};
    for (const auto& [method, path] : routes) {
        // Three callers are told apart: a signed-in reader is known but not allowed (403), while
        // an empty token and an invented one both count as not signed in (401).
        const Reply asReader = api().send(method, path, body, readerToken());
        const Reply asVisitor = api().send(method, path, body, "");
        const Reply forged = api().send(method, path, body, "not-a-token");
        // The three statuses are judged together so that a failure names the route and shows them
        // side by side. FAIL_CHECK records the failure and lets the loop go on to the remaining
        // routes.
        if (asReader.status != 403 || asVisitor.status != 401 || forged.status != 401)
            FAIL_CHECK((std::string(method) + " " + path + ": reader " + std::to_string(asReader.status) + ", visitor "
                + std::to_string(asVisitor.status) + ", forged " + std::to_string(forged.status)));
        CHECK(asReader.body["meta"]["message"].is_string());
    }
    // Nothing was changed by the refused requests.
    CHECK_EQ(api().get("/api/books/the-silent-river").status, 200);
    // The list above includes both a rename and a deletion of this category, so finding it under
    // its old slug shows that neither took effect.
    CHECK_EQ(api().get("/api/categories/fiction?page=1").status, 200);
}

TEST_CASE("a_large_cover_is_served_at_1200_pixels_on_its_long_side")
{
    const auto category = firstId("/api/admin/categories");
    const auto author = firstId("/api/admin/authors");
    const auto publisher = firstId("/api/admin/publishers");
    // A portrait image, so the height is the long side. Scaling 3000 down to 1200 is a factor of
    // 0.4, which takes the width from 2000 to 800; those are the numbers checked at the end.
    const std::string upload = grayJpeg(2000, 3000);
    const Reply created = api().postForm(
        "/api/admin/books", withCover(bookForm("Wide Margins", {author}, {category}, publisher), upload), adminToken());
    REQUIRE_EQ(created.status, 201);
    // The cover is fetched without a token, through the address that the public book record gives,
    // just as a visitor's client would do it.
    const Reply cover = api().get(coverPath(api().get("/api/books/wide-margins").body["data"]));
    REQUIRE_EQ(cover.status, 200);
    CHECK_EQ(cover.header("Content-Type"), std::string("image/jpeg"));
    // Only the JPEG header is read, which is enough to learn the size without decoding the pixels.
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    // The call returns 0 on success. CHECK_EQ is used rather than REQUIRE_EQ because the latter
    // would leave the test at once on failure and skip tjDestroy below.
    CHECK_EQ(tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(cover.raw.data()),
                 static_cast<unsigned long>(cover.raw.size()), &width, &height, &subsampling, &colourSpace),
        0);
    tjDestroy(decoder);
    CHECK_EQ(width, 800);
    CHECK_EQ(height, 1200);
    // Fewer bytes than were uploaded: the server delivers the reduced picture, not the upload
    // itself.
    CHECK(cover.raw.size() < upload.size());
}

TEST_CASE("categories_authors_and_publishers_are_managed_alike")
{
    // The three families share their routes and record shape, so one body of checks runs for all
    // of them. The differences are spelled out where they occur: created_at, shared names and what
    // is left to clean up.
    for (const std::string family : {"categories", "authors", "publishers"}) {
        const std::string base = "/api/admin/" + family;
        // The client sends the record's whole JSON form; only the name counts.
        const Json body = {{"id", 999}, {"name", "  Deep Sea Stories "}, {"slug", "hijack"}, {"books", nullptr},
            {"created_at", nullptr}, {"updated_at", nullptr}};
        const Reply created = api().post(base, body, adminToken());
        REQUIRE(created.status == 201);
        // A reference into created.body, so created has to stay alive while record is used.
        const Json& record = created.body["data"];
        CHECK_EQ(record["name"], "Deep Sea Stories");
        // The slug is made from the trimmed name; the "hijack" sent in the body must not appear.
        CHECK_EQ(record["slug"], "deep-sea-stories");
        CHECK(record["id"] != 999);
        CHECK_EQ(record["books"]["total_records"], 0);
        CHECK(record["books"]["data"].is_array());
        // Categories and publishers carry created_at in their JSON form; authors do not have the
        // key at all.
        CHECK_EQ(record.contains("created_at"), family != "authors");

        // Two authors or publishers may share a name (each with a slug of its
        // own); two categories may not.
        const Reply twin = api().post(base, body, adminToken());
        // For a category the name is already taken, so the request fails. For the others the slug
        // gets a number to stay unique: the second "deep-sea-stories" becomes
        // "deep-sea-stories-2".
        if (family == "categories")
            CHECK_EQ(twin.status, 422);
        else
            CHECK_EQ(twin.body["data"]["slug"], "deep-sea-stories-2");

        // Three blanks are trimmed to nothing before the check, so they count as a missing name
        // rather than as a name of length three.
        const Reply empty = api().post(base, {{"name", "   "}}, adminToken());
        CHECK_EQ(empty.status, 422);
        CHECK_EQ(empty.firstError(), std::string("The name field is required."));

        // Renaming moves the record to a new slug. The old address must then answer 404, even for
        // authors and publishers, whose twin keeps its "-2" and does not move up to the freed
        // slug.
        const Reply renamed = api().put(base + "/deep-sea-stories", {{"name", "Shallow Stories"}}, adminToken());
        CHECK_EQ(renamed.status, 200);
        CHECK_EQ(renamed.body["data"]["slug"], "shallow-stories");
        CHECK_EQ(api().get(base + "/deep-sea-stories", adminToken()).status, 404);
        CHECK_EQ(api().get(base + "/shallow-stories", adminToken()).body["data"]["name"], "Shallow Stories");

        // The capitals show that the search ignores case. The total is 1 in every family because
        // the twin, where it exists, is still called "Deep Sea Stories".
        const Reply found = api().get(base + "/search/" + segment("SHALLOW") + "?page=1&limit=1000", adminToken());
        CHECK_EQ(found.body["data"]["total_records"], 1);
        const Reply listed = api().get(base + "?page=1&limit=20", adminToken());
        // Newest first: the twin, where there is one.
        CHECK_EQ(
            listed.body["data"]["data"][0]["name"], family == "categories" ? "Shallow Stories" : "Deep Sea Stories");

        CHECK_EQ(api().del(base + "/shallow-stories", adminToken()).status, 200);
        // A repeated deletion finds nothing and says so with 404 instead of reporting success
        // again.
        CHECK_EQ(api().del(base + "/shallow-stories", adminToken()).status, 404);
        // The twin of an author or publisher still exists here and is removed too, so the later
        // tests do not meet it in their lists or searches.
        if (family != "categories")
            CHECK_EQ(api().del(base + "/deep-sea-stories-2", adminToken()).status, 200);
    }
}

TEST_CASE("a_category_author_or_publisher_that_books_use_is_not_deleted")
{
    // Creates a record by name alone and returns its id. The REQUIRE stops the test if that fails,
    // since everything after it depends on these ids.
    const auto make = [](const std::string& family, const std::string& name) {
        const Reply made = api().post("/api/admin/" + family, {{"name", name}}, adminToken());
        REQUIRE(made.status == 201);
        return made.body["data"]["id"].get<std::int64_t>();
    };
    const auto category = make("categories", "Tidal Lore");
    const auto author = make("authors", "Rhea Tidewell");
    const auto publisher = make("publishers", "Tidewater Press");
    // A publisher from the demo data takes the second and third book, so that Tidewater Press ends
    // up with exactly one and the singular message can be checked.
    const auto otherPublisher
        = api().get("/api/admin/publishers/juniper-house", adminToken()).body["data"]["id"].get<std::int64_t>();
    // The category is used by three books, the author by two, the publisher by one.
    const std::pair<const char*, httplib::MultipartFormDataItems> books[] = {
        {"tidal-one", bookForm("Tidal One", {author}, {category}, publisher)},
        {"tidal-two", bookForm("Tidal Two", {author}, {category}, otherPublisher)},
        {"tidal-three", bookForm("Tidal Three", {}, {category}, otherPublisher)},
    };
    // One cover of each accepted kind.
    const std::string covers[] = {tinyPng(), tinyJpeg(), tinyWebp()};
    // Books and covers are paired by index, so both arrays need the same length: a book added
    // above needs a cover here as well.
    for (std::size_t i = 0; i < std::size(books); ++i)
        REQUIRE(api().postForm("/api/admin/books", withCover(books[i].second, covers[i]), adminToken()).status == 201);
    const std::pair<const char*, const char*> servedAs[]
        = {{"tidal-one", "image/png"}, {"tidal-two", "image/jpeg"}, {"tidal-three", "image/webp"}};
    // All three covers were uploaded under the same ".png" name and the same generic content type,
    // so the differing types expected here can come only from the images themselves.
    for (const auto& [slug, type] : servedAs) {
        const Reply cover = api().get(coverPath(api().get(std::string("/api/books/") + slug).body["data"]));
        CHECK_EQ(cover.header("Content-Type"), std::string(type));
    }

    // A record to delete, the number of books using it, and the exact refusal message. The count
    // is also compared with the record's own total after the refusal.
    struct Case {
        const char* path;
        int books;
        const char* message;
    };
    // The counts 3, 2 and 1 follow from the forms above: all three books are in the category, the
    // third has no author, and only the first has the new publisher. The last row covers the
    // singular "1 book".
    const Case cases[] = {
        {"/api/admin/categories/tidal-lore", 3, "This category is used by 3 books and cannot be deleted."},
        {"/api/admin/authors/rhea-tidewell", 2, "This author is used by 2 books and cannot be deleted."},
        {"/api/admin/publishers/tidewater-press", 1, "This publisher is used by 1 book and cannot be deleted."},
    };
    for (const auto& c : cases) {
        CAPTURE(c.path);
        // 409 says that the request is well formed but conflicts with the present state; the same
        // request succeeds below once the books are gone.
        const Reply refused = api().del(c.path, adminToken());
        CHECK_EQ(refused.status, 409);
        CHECK_EQ(refused.body["meta"]["message"], c.message);
        const Reply kept = api().get(c.path + std::string("?page=1&limit=20"), adminToken());
        CHECK_EQ(kept.status, 200);
        CHECK_EQ(kept.body["data"]["books"]["total_records"], c.books);
    }
    // The refusal must also leave the links intact. The book is read back to see that it still
    // names the same category, author and publisher, not merely that those records exist.
    const Json one = api().get("/api/books/tidal-one").body["data"];
    CHECK_EQ(one.at("categories").at(0).at("id"), category);
    CHECK_EQ(one.at("authors").at(0).at("id"), author);
    CHECK_EQ(one.at("publisher").at("id"), publisher);

    // Once no book uses them any more, they go.
    for (const auto& [slug, form] : books)
        REQUIRE(api().del("/api/admin/books/" + std::string(slug), adminToken()).status == 200);
    // The same three paths as before, now unused. Only the removal of the books has changed in
    // between, so that alone must turn 409 into 200.
    for (const auto& c : cases) {
        CAPTURE(c.path);
        CHECK_EQ(api().del(c.path, adminToken()).status, 200);
        CHECK_EQ(api().get(c.path, adminToken()).status, 404);
    }
}

TEST_CASE("a_category_name_another_category_has_is_refused_regardless_of_case_and_blanks")
{
    REQUIRE(api().post("/api/admin/categories", {{"name", "Folk Tales"}}, adminToken()).status == 201);
    // The accented capital and small letters matter here: comparing this name without regard to
    // case needs more than the ASCII letters.
    REQUIRE(api().post("/api/admin/categories", {{"name", "Émigré Letters"}}, adminToken()).status == 201);
    REQUIRE(api().post("/api/admin/categories", {{"name", "Sea Songs"}}, adminToken()).status == 201);

    struct Case {
        const char* method;
        const char* path;
        const char* name;
    };
    // Rows with POST try to add a duplicate, rows with PUT try to rename "Sea Songs" to a name
    // that another category holds. Both ways must end in the same error on the same field.
    const Case refused[] = {
        {"POST", "/api/admin/categories", "Folk Tales"},
        {"POST", "/api/admin/categories", "folk tales"},
        {"POST", "/api/admin/categories", "  FOLK TALES  "},
        {"POST", "/api/admin/categories", "ÉMIGRÉ LETTERS"},
        {"POST", "/api/admin/categories", "fiction "},  // a demo category
        {"PUT", "/api/admin/categories/sea-songs", "Folk Tales"},
        {"PUT", "/api/admin/categories/sea-songs", " émigré letters"},
    };
    for (const auto& c : refused) {
        CAPTURE(c.name);
        const Reply reply = api().send(c.method, c.path, Json{{"name", c.name}}, adminToken());
        CHECK_EQ(reply.status, 422);
        CHECK_EQ(reply.firstErrorField(), "name");
        CHECK_EQ(reply.firstError(), "The category name has already been taken.");
    }
    // The refused renames must have left the name as it was, and the search below must find one
    // "Folk Tales" and not the variants that were sent.
    CHECK_EQ(api().get("/api/admin/categories/sea-songs", adminToken()).body["data"]["name"], "Sea Songs");
    CHECK_EQ(api()
                 .get("/api/admin/categories/search/" + segment("folk tales") + "?page=1&limit=1000", adminToken())
                 .body["data"]["total_records"],
        1);

    // A category keeps its own name, or changes only its case, when saved.
    const char* const kept[] = {"Sea Songs", "SEA SONGS", "Sea Songs"};
    // The same path works in all three rounds because a change of case leaves the slug "sea-songs"
    // as it is. The reply must repeat the name exactly as sent, so the case is ignored for
    // comparing but kept for storing. The last round restores the first spelling.
    for (const char* name : kept) {
        CAPTURE(name);
        const Reply reply = api().put("/api/admin/categories/sea-songs", {{"name", name}}, adminToken());
        CHECK_EQ(reply.status, 200);
        CHECK_EQ(reply.body["data"]["name"], name);
    }
}

TEST_CASE("categories_that_already_share_a_name_stay_usable")
{
    // Two categories of one name, as a database from before names had to
    // differ may hold them.
    {
        // The rows are written straight into the store, because the API would refuse the second
        // name. Each needs its own slug, since the slug is how the requests below address them.
        const auto db = server().openStore();
        for (const auto& [name, slug] : {std::pair{"Old Maps", "old-maps"}, std::pair{"old maps", "old-maps-2"}})
            db->prepare("INSERT INTO categories (name, slug, created_at, updated_at) VALUES (?, ?, 'now', 'now')")
                .bindAll(name, slug)
                .run();
    }
    // Saving must work for both, although the other one holds the same name. For "old-maps-2" the
    // name even changes from "old maps" to "Old Maps", which still counts as keeping its own name
    // since only the case differs.
    for (const char* slug : {"old-maps", "old-maps-2"}) {
        CAPTURE(slug);
        const Reply saved
            = api().put("/api/admin/categories/" + std::string(slug), {{"name", "Old Maps"}}, adminToken());
        CHECK_EQ(saved.status, 200);
    }
    // Tolerating the existing pair does not open the door to a third: a new category of that name
    // is still refused.
    CHECK_EQ(api().post("/api/admin/categories", {{"name", "OLD MAPS"}}, adminToken()).status, 422);
    CHECK_EQ(api().del("/api/admin/categories/old-maps-2", adminToken()).status, 200);
    CHECK_EQ(api().del("/api/admin/categories/old-maps", adminToken()).status, 200);
}

TEST_CASE("record_with_books_pages_its_books")
{
    const Reply author = api().get("/api/admin/authors/amelia-hart?page=1", adminToken());
    REQUIRE(author.status == 200);
    const Json& books = author.body["data"]["books"];
    // A lower bound, not an exact number, because books made by other tests may be added to the
    // same author.
    CHECK(books["total_records"].get<int>() >= 5);
    for (const auto& book : books["data"])
        CHECK_EQ(book["authors"][0]["name"], "Amelia Hart");
    // Asked without a page number, unlike the author above: the books must be included by default
    // too.
    const Reply publisher = api().get("/api/admin/publishers/juniper-house", adminToken());
    for (const auto& book : publisher.body["data"]["books"]["data"])
        CHECK_EQ(book["publisher"]["slug"], "juniper-house");
}

TEST_CASE("users_are_created_updated_and_deleted")
{
    const Reply roles = api().get("/api/admin/roles?page=1&limit=1000", adminToken());
    REQUIRE(roles.status == 200);
    // Exactly two roles exist, with admin listed first. The requests below rely on their ids:
    // role_id 1 makes an administrator and 2 an ordinary user.
    CHECK_EQ(roles.body["data"]["total_records"], 2);
    CHECK_EQ(roles.body["data"]["data"][0]["name"], "admin");

    // As the client sends it: the user's JSON form, the passwords, then role_id.
    Json body = {{"id", nullptr}, {"name", "Clerk"}, {"email", "clerk@example.test"}, {"address", "Desk 1"},
        {"role", {{"id", 1}, {"name", " Admin"}, {"created_at", nullptr}, {"updated_at", nullptr}}},
        {"created_at", nullptr}, {"updated_at", nullptr}, {"password", "clerk-pass-1"},
        {"password_confirmation", "clerk-pass-1"}, {"role_id", 2}};
    const Reply created = api().post("/api/admin/users", body, adminToken());
    REQUIRE(created.status == 201);
    const auto id = created.body["data"]["id"].get<std::int64_t>();
    CHECK_EQ(created.body["data"]["role"]["name"], "user");  // role_id decides, not the nested role
    // The body is sent a second time unchanged. The email is what must be unique among users, and
    // it is the first error reported.
    CHECK_EQ(api().post("/api/admin/users", body, adminToken()).firstError(),
        std::string("The email has already been taken."));
    // A role_id that is present but null is refused; the server does not fall back to a default
    // role.
    const Reply noRole = api().post("/api/admin/users",
        Json{{"name", "X"}, {"email", "x@example.test"}, {"password", "password-1"},
            {"password_confirmation", "password-1"}, {"role_id", nullptr}},
        adminToken());
    CHECK_EQ(noRole.firstErrorField(), std::string("role_id"));

    // Update without password keys keeps the password.
    Json update = body;
    // Both keys are removed rather than set to an empty text: a missing password means "leave it",
    // whereas an empty one is an error, as checked further down.
    update.erase("password");
    update.erase("password_confirmation");
    update["name"] = "Head Clerk";
    update["role_id"] = 1;
    const Reply promoted = api().put("/api/admin/users/" + std::to_string(id), update, adminToken());
    CHECK_EQ(promoted.status, 200);
    CHECK_EQ(promoted.body["data"]["name"], "Head Clerk");
    CHECK_EQ(promoted.body["data"]["role"]["name"], "admin");
    // Signing in with the original password shows that the update did not touch it, and the new
    // token reaching an admin route shows that the promotion is in force.
    const std::string clerkToken = api().login("clerk@example.test", "clerk-pass-1");
    CHECK_EQ(api().get("/api/admin/users", clerkToken).status, 200);

    // A new password works and ends the user's sessions.
    update["password"] = update["password_confirmation"] = "clerk-pass-2";
    CHECK_EQ(api().put("/api/admin/users/" + std::to_string(id), update, adminToken()).status, 200);
    // 401 and not 403: the user is still an administrator, but the session that the token belonged
    // to is gone.
    CHECK_EQ(api().get("/api/admin/users", clerkToken).status, 401);
    CHECK_EQ(
        api().post("/api/auth/login", {{"email", "clerk@example.test"}, {"password", "clerk-pass-2"}}).status, 200);
    // The password key is present now, so its value is judged, and an empty one is refused instead
    // of being read as "no change".
    update["password"] = "";
    CHECK_EQ(api().put("/api/admin/users/" + std::to_string(id), update, adminToken()).firstErrorField(),
        std::string("password"));

    CHECK_EQ(
        api().get("/api/admin/users/search/head%20clerk?page=1&limit=1000", adminToken()).body["data"]["total_records"],
        1);
    CHECK_EQ(api().del("/api/admin/users/" + std::to_string(id), adminToken()).status, 200);
    // An id that no longer exists and a text that is no number are both simply not found.
    for (const std::string missing : {std::to_string(id), std::string("abc")})
        CHECK_EQ(api().get("/api/admin/users/" + missing, adminToken()).status, 404);
}

TEST_CASE("book_is_created_and_updated_from_multipart_with_a_cover")
{
    const auto author1 = firstId("/api/admin/authors");
    // Relies on the two newest authors having consecutive ids. The larger id is sent first, so a
    // server that returned the authors sorted by ascending id would fail the order check below.
    const auto author2 = author1 - 1;
    const auto category = firstId("/api/admin/categories");
    const auto publisher = firstId("/api/admin/publishers");
    const std::string png = tinyPng();
    const Reply created = api().postForm("/api/admin/books",
        withCover(bookForm("Tide Tables", {author1, author2}, {category}, publisher), png), adminToken());
    REQUIRE(created.status == 201);
    // A copy of the record as first created. Its thumbnail address is needed again after the cover
    // has been replaced, to show that the old one is gone.
    const Json book = created.body["data"];
    CHECK_EQ(book["title"], "Tide Tables");
    CHECK_EQ(book["slug"], "tide-tables");
    CHECK_EQ(book["quantity"], 3);
    CHECK_EQ(book["published_at"], "2023-05-17T00:00:00.000");
    CHECK_EQ(book["authors"][0]["id"], author1);  // in the order sent
    CHECK_EQ(book["authors"][1]["id"], author2);
    CHECK_EQ(book["categories"][0]["id"], category);
    CHECK_EQ(book["publisher"]["id"], publisher);
    const std::string thumbnail = book["thumbnail"];
    // Only the part after the last slash. The checks below want a long name made by the server,
    // with the extension that fits the image.
    const std::string fileName = thumbnail.substr(thumbnail.rfind('/') + 1);
    CHECK(fileName.find("cover") == std::string::npos);  // the server names the file
    CHECK((fileName.size() > 20 && fileName.ends_with(".png")));
    const Reply cover = api().get(coverPath(book));
    CHECK_EQ(cover.status, 200);
    // This small cover comes back byte for byte, unlike the large one in the test above, which is
    // scaled down.
    CHECK(cover.raw == png);

    // Update as the edit form sends it: POST with "_method" = "PUT" and no file.
    auto form = bookForm("Tide Tables Revised", {author2}, {}, publisher);
    // Marks the POST as an update; without this field a POST to an existing book is answered with
    // 405. The form is used again below with a cover, so the marker goes along.
    form.push_back({"_method", "PUT", "", ""});
    const Reply updated = api().postForm("/api/admin/books/tide-tables", form, adminToken());
    REQUIRE(updated.status == 200);
    // The slug follows the new title, so the requests after this one have to use the new address.
    CHECK_EQ(updated.body["data"]["slug"], "tide-tables-revised");
    CHECK_EQ(updated.body["data"]["thumbnail"], thumbnail);  // cover kept
    CHECK_EQ(updated.body["data"]["authors"].size(), 1u);
    // No categories_id[] part was sent, and that means an empty list. This differs from the
    // thumbnail, where a missing part means that the present one stays.
    CHECK(updated.body["data"]["categories"].empty());

    // A new cover replaces the old file.
    const std::size_t covers = coverCount();
    const Reply recovered
        = api().postForm("/api/admin/books/tide-tables-revised", withCover(form, tinyJpeg()), adminToken());
    REQUIRE(recovered.status == 200);
    CHECK(recovered.body["data"]["thumbnail"] != thumbnail);
    // One cover came and one went, so the number is unchanged. A larger number would mean that the
    // replaced cover was left behind.
    CHECK_EQ(coverCount(), covers);
    CHECK_EQ(api().get(coverPath(book)).status, 404);

    // Deleting the book removes it and its cover.
    CHECK_EQ(api().del("/api/admin/books/tide-tables-revised", adminToken()).status, 200);
    CHECK_EQ(api().get("/api/books/tide-tables-revised").status, 404);
    CHECK_EQ(coverCount(), covers - 1);
}

TEST_CASE("bad_book_forms_are_refused_and_leave_no_files")
{
    const auto author = firstId("/api/admin/authors");
    const auto category = firstId("/api/admin/categories");
    const auto publisher = firstId("/api/admin/publishers");
    // Taken before the first refused form and compared after the last one, so a cover stored by
    // any of them would show.
    const std::size_t covers = coverCount();
    const auto good = bookForm("Refused", {author}, {category}, publisher);
    // Returns a copy of the good form with the content of one field exchanged; good itself stays
    // as it is. A name that does not occur in the form gives back an unchanged copy, so the
    // spelling has to match, including the brackets in "authors_id[]".
    auto replace = [&](const std::string& name, const std::string& value) {
        auto items = good;
        for (auto& item : items)
            if (item.name == name)
                item.content = value;
        return items;
    };
    // The field is the one expected in the first error of the reply, under its plain name without
    // brackets.
    struct Case {
        const char* what;
        httplib::MultipartFormDataItems form;
        std::string field;
    };
    // Every row but the first departs from a valid form in a single point. The rows about
    // quantity, date, author and publisher carry a valid cover, so they also show that a good
    // image is not kept when another field fails. The padding of the oversized cover is computed
    // from the PNG's own length, giving 5,242,881 bytes in total.
    const Case cases[] = {
        {"no fields", {{"unrelated", "x", "", ""}}, "title"},
        {"no cover", good, "thumbnail"},
        {"svg cover", withCover(good, "<svg xmlns='http://www.w3.org/2000/svg'/>"), "thumbnail"},
        {"png signature, then html", withCover(good, tinyPng().substr(0, 8) + "<html><script>alert(1)</script>"),
            "thumbnail"},
        {"jpeg cut short", withCover(good, tinyJpeg().substr(0, 200)), "thumbnail"},
        {"cover of 5 MiB + 1", withCover(good, tinyPng() + std::string(5 * 1024 * 1024 + 1 - tinyPng().size(), 'x')),
            "thumbnail"},
        {"quantity not a number", withCover(replace("quantity", "three"), tinyPng()), "quantity"},
        {"negative quantity", withCover(replace("quantity", "-1"), tinyPng()), "quantity"},
        {"bad date", withCover(replace("published_at", "yesterday"), tinyPng()), "published_at"},
        {"unknown author", withCover(replace("authors_id[]", "999999"), tinyPng()), "authors_id"},
        {"unknown publisher", withCover(replace("publisher_id", "999999"), tinyPng()), "publisher_id"},
    };
    for (const auto& c : cases) {
        const Reply reply = api().postForm("/api/admin/books", c.form, adminToken());
        if (reply.status != 422 || reply.firstErrorField() != c.field)
            FAIL_CHECK((std::string(c.what) + ": " + std::to_string(reply.status) + " " + reply.firstErrorField()));
    }
    // Bodies beyond the request limit are cut off before they are read.
    const Reply huge
        = api().postForm("/api/admin/books", withCover(good, std::string(7 * 1024 * 1024, 'x')), adminToken());
    // The cover alone has 7,340,032 bytes, which exceeds the limit for the whole request. That
    // gives 413, while the cover of 5 MiB + 1 above still got through to the field check and gave
    // 422.
    CHECK_EQ(huge.status, 413);
    CHECK_EQ(coverCount(), covers);
    CHECK_EQ(api().get("/api/books/refused").status, 404);
    // A POST to a book without "_method" = "PUT" changes nothing.
    CHECK_EQ(api().postForm("/api/admin/books/the-silent-river", good, adminToken()).status, 405);
}

TEST_CASE("fields_with_sql_metacharacters_are_stored_as_written")
{
    // Holds a single quote, a double quote, semicolons and a comment marker, so it would break out
    // of a statement that was put together from text.
    const std::string name = "O'Brien\"; DROP TABLE authors; --";
    const Reply created = api().post("/api/admin/authors", {{"name", name}}, adminToken());
    REQUIRE(created.status == 201);
    CHECK_EQ(created.body["data"]["name"], name);
    const std::string slug = created.body["data"]["slug"];
    CHECK_EQ(api().get("/api/admin/authors/" + segment(slug), adminToken()).body["data"]["name"], name);
    // The search text goes through a query of its own, so it is tried with such characters
    // separately. It must find the one author whose name contains them.
    CHECK_EQ(api()
                 .get("/api/admin/authors/search/" + segment("\"; DROP") + "?page=1&limit=1000", adminToken())
                 .body["data"]["total_records"],
        1);
    // The authors are still there after the name was stored, read and searched for, so nothing in
    // it was run as a statement.
    CHECK(
        api().get("/api/admin/authors?page=1&limit=1000", adminToken()).body["data"]["total_records"].get<int>() >= 12);
    CHECK_EQ(api().del("/api/admin/authors/" + segment(slug), adminToken()).status, 200);
}

TEST_CASE("ambiguous_or_mistyped_fields_are_refused_with_a_field_message")
{
    const auto author = firstId("/api/admin/authors");
    const auto category = firstId("/api/admin/categories");
    const auto publisher = firstId("/api/admin/publishers");
    const auto good = withCover(bookForm("Ambiguous", {author}, {category}, publisher), tinyPng());
    // Adds parts to a copy of the good form, which already has a valid cover. The surplus part is
    // therefore the only thing wrong with it.
    auto plus = [&](httplib::MultipartFormDataItems extra) {
        auto items = good;
        items.insert(items.end(), extra.begin(), extra.end());
        return items;
    };
    struct Case {
        const char* what;
        httplib::MultipartFormDataItems form;
        std::string field;
    };
    // A field may arrive once as a single value or as a list, but not both ways and not twice. The
    // server must refuse instead of choosing one of the values. The error names the field without
    // brackets even when the surplus part was "title[]".
    const Case cases[] = {
        {"list and single author", plus({{"authors_id", std::to_string(author), "", ""}}), "authors_id"},
        {"single and list title", plus({{"title[]", "Other", "", ""}}), "title"},
        {"title twice", plus({{"title", "Other", "", ""}}), "title"},
    };
    for (const auto& c : cases) {
        const Reply reply = api().postForm("/api/admin/books", c.form, adminToken());
        // Shown only if one of the checks after it fails.
        INFO(std::string(c.what) << ": " << reply.raw);
        CHECK_EQ(reply.status, 422);
        CHECK_EQ(reply.firstErrorField(), c.field);
        CHECK(!reply.firstError().empty());
    }
    CHECK_EQ(api().get("/api/books/ambiguous").status, 404);

    // The same route with a JSON body. A "_method" that is a number, null or a list is a faulty
    // field (422), in contrast to a missing one, which gives 405. Even a list holding just "PUT"
    // is not taken for the text.
    for (const Json& method : {Json(5), Json(nullptr), Json::array({"PUT"})}) {
        const Reply reply
            = api().post("/api/admin/books/the-silent-river", {{"_method", method}, {"title", "X"}}, adminToken());
        INFO("_method " << method.dump() << ": " << reply.raw);
        CHECK_EQ(reply.status, 422);
        CHECK_EQ(reply.firstErrorField(), std::string("_method"));
    }
    // The requests carried the title "X", so the old title shows that none of them was treated as
    // an update.
    CHECK_EQ(api().get("/api/books/the-silent-river").body["data"]["title"], "The Silent River");
}

TEST_CASE("a_refused_request_has_written_nothing")
{
    // The page of the record's books is judged too; a bad one refuses the
    // whole request before the record is stored or renamed.
    const Reply created = api().post("/api/admin/categories?page=abc", {{"name", "Never Stored"}}, adminToken());
    CHECK_EQ(created.status, 422);
    // Status 422 alone would not tell whether the category was stored before the page was judged,
    // so a search makes sure that it was not.
    CHECK_EQ(api()
                 .get("/api/admin/categories/search/never%20stored?page=1&limit=1000", adminToken())
                 .body["data"]["total_records"],
        0);
    const Reply renamed = api().put("/api/admin/categories/fiction?page=abc", {{"name", "Renamed"}}, adminToken());
    CHECK_EQ(renamed.status, 422);
    // Looking under both slugs settles it: a rename would have moved the record from "fiction" to
    // "renamed".
    CHECK_EQ(api().get("/api/admin/categories/fiction", adminToken()).status, 200);
    CHECK_EQ(api().get("/api/admin/categories/renamed", adminToken()).status, 404);
}

TEST_CASE("numbers_and_dates_stay_within_what_the_client_reads")
{
    const auto author = firstId("/api/admin/authors");
    const auto category = firstId("/api/admin/categories");
    const auto publisher = firstId("/api/admin/publishers");
    // One field to exchange in a valid form, its value, and the status expected. For 422 the same
    // field must also be the one that is blamed.
    struct Case {
        const char* field;
        std::string value;
        int status;
    };
    // The pairs sit on both sides of a limit. 3000000000 no longer fits a signed 32-bit number and
    // the twenty nines not even a 64-bit one; 2147483648 is one more than the largest signed
    // 32-bit value. Dates are judged after conversion to UTC: 00:30 at +01:00 on the first day of
    // year 1 is 23:30 on the day before.
    const Case cases[] = {
        // Each unit of the quantity is a copy with a barcode: a book has at most 1000.
        {"quantity", "1000", 201},
        {"quantity", "1001", 422},
        {"quantity", "3000000000", 422},
        {"quantity", "99999999999999999999", 422},
        {"published_at", "0001-01-01", 201},
        {"published_at", "9999-12-31 23:59:59.999", 201},
        {"published_at", "0000-01-01", 422},
        {"published_at", "0001-01-01T00:30+01:00", 422},  // year 0 in UTC
        {"published_at", "9999-12-31T23:30-01:00", 422},  // year 10000 in UTC
        {"publisher_id", "2147483648", 422},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The running number gives every book a title of its own, "Extreme 1", "Extreme 2" and so
        // on, so the accepted ones do not get in each other's way.
        auto form = withCover(bookForm("Extreme " + std::to_string(++n), {author}, {category}, publisher), tinyPng());
        for (auto& item : form)
            if (item.name == c.field)
                item.content = c.value;
        const Reply reply = api().postForm("/api/admin/books", form, adminToken());
        INFO(std::string(c.field) << " = " << c.value << ": " << reply.raw.substr(0, 300));
        CHECK_EQ(reply.status, c.status);
        if (c.status == 422)
            CHECK_EQ(reply.firstErrorField(), std::string(c.field));
    }
    // The JSON form of a lend has the same limits.
    const Reply lend = api().post("/api/admin/lends/" + std::to_string(firstId("/api/admin/books")),
        {{"start_date", "0000-12-31"}, {"finish_date", "2024-01-01"}, {"user_id", 2}, {"returned", true}},
        adminToken());
    CHECK_EQ(lend.status, 422);
    CHECK_EQ(lend.firstErrorField(), std::string("start_date"));
    // 4294967298 is 2 to the power of 32, plus 2. Cut down to 32 bits it would turn into 2, the
    // user id in the lend above, so it must be refused rather than shortened.
    const Reply user = api().post("/api/admin/lends/" + std::to_string(firstId("/api/admin/books")),
        {{"start_date", "2024-01-01"}, {"finish_date", "2024-01-02"}, {"user_id", 4294967298LL}, {"returned", true}},
        adminToken());
    CHECK_EQ(user.firstErrorField(), std::string("user_id"));
}

TEST_CASE("catalogue_pages_show_every_write_at_once")
{
    // Fetches the first five books of the public catalogue without a token. The optional headers
    // let a caller pretend to have used another host name.
    auto page = [](const httplib::Headers& headers = {}) {
        return api().send("GET", "/api/books?page=1&limit=5", std::nullopt, "", headers).body["data"];
    };
    const Json before = page();
    // Two reads without a write in between must be equal. Only then can the differences found
    // below be put down to the writes.
    REQUIRE_EQ(page(), before);
    const auto total = before["total_records"].get<std::int64_t>();

    const Reply created = api().postForm("/api/admin/books",
        withCover(bookForm("Fresh Off The Press", {firstId("/api/admin/authors")}, {firstId("/api/admin/categories")},
                      firstId("/api/admin/publishers")),
            tinyPng()),
        adminToken());
    REQUIRE(created.status == 201);
    Json now = page();
    CHECK_EQ(now["total_records"], total + 1);
    CHECK_EQ(now["data"][0]["title"], "Fresh Off The Press");

    // A change to a record shown inside the books shows too.
    const std::string author = now["data"][0]["authors"][0]["slug"];
    // This writes to the author, not to the book. The catalogue must still change, because the
    // book's entry contains the author's name.
    REQUIRE_EQ(api().put("/api/admin/authors/" + author, Json{{"name", "Renamed Author"}}, adminToken()).status, 200);
    CHECK_EQ(page()["data"][0]["authors"][0]["name"], "Renamed Author");

    // Addresses in the reply follow the address the client used.
    const Json elsewhere = page({{"Host", "books.example:8123"}});
    CHECK(elsewhere["data"][0]["thumbnail"].get<std::string>().starts_with("http://books.example:8123/storage/"));
    // Asked again under the usual address right after the other host. A page prepared for one host
    // must not be handed to a client that used another.
    CHECK(page()["data"][0]["thumbnail"].get<std::string>().starts_with("http://127.0.0.1:"));

    REQUIRE_EQ(api().del("/api/admin/books/fresh-off-the-press", adminToken()).status, 200);
    now = page();
    CHECK_EQ(now["total_records"], total);
    // With the new book deleted, the total and the first entry must be back to what they were at
    // the start.
    CHECK_EQ(now["data"][0]["id"], before["data"][0]["id"]);
}

TEST_CASE("a_book_or_a_user_with_lends_out_is_not_deleted")
{
    // A reader of its own, since the account is deleted at the end. The names bound here hide the
    // readerToken() helper for the rest of the test.
    const auto [readerToken, readerId] = api().newReader("Late Reader");
    const Reply book = api().postForm("/api/admin/books",
        withCover(bookForm("Still Lent Out", {firstId("/api/admin/authors")}, {firstId("/api/admin/categories")},
                      firstId("/api/admin/publishers")),
            tinyPng()),
        adminToken());
    REQUIRE_MESSAGE(book.status == 201, book.raw);
    const std::string bookId = std::to_string(book.body["data"]["id"].get<std::int64_t>());
    const std::string bookPath = "/api/admin/books/" + book.body["data"]["slug"].get<std::string>();
    const std::string userPath = "/api/admin/users/" + std::to_string(readerId);
    std::vector<std::int64_t> lends;
    // Two lends of one book to one reader, so the same two records stand in the way of deleting
    // either side. The book form asks for a quantity of 3, which leaves enough copies.
    for (int i = 0; i < 2; ++i) {
        const Reply lend = api().post("/api/admin/lends/" + bookId,
            {{"start_date", "2030-02-01"}, {"finish_date", "2030-02-20"}, {"user_id", readerId}, {"returned", false}},
            adminToken());
        REQUIRE_MESSAGE(lend.status == 201, lend.raw);
        lends.push_back(lend.body["data"]["id"].get<std::int64_t>());
    }
    struct Case {
        std::string path;
        std::string message;
    };
    // Tries to delete every path given and expects 409 with exactly that message. It is called
    // twice, before and after the first return, with the counts changed.
    const auto refused = [&](const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            const Reply reply = api().del(c.path, adminToken());
            CHECK_EQ(reply.status, 409);
            CHECK_EQ(reply.body["meta"]["message"], c.message);
        }
    };
    refused({{bookPath, "This book is lent out (2 lends not returned) and cannot be deleted."},
        {userPath, "This user has borrowed books (2 lends not returned) and cannot be deleted."}});
    REQUIRE_EQ(
        api().post("/api/admin/lends/return/" + std::to_string(lends[0]), Json::object(), adminToken()).status, 200);
    // One of the two lends has been returned, so the count drops and the wording changes to the
    // singular. A single open lend is still enough to block both deletions.
    refused({{bookPath, "This book is lent out (1 lend not returned) and cannot be deleted."},
        {userPath, "This user has borrowed books (1 lend not returned) and cannot be deleted."}});
    // Nothing was taken: the lends are still there for both sides.
    CHECK_EQ(api().get("/api/admin/lends/" + std::to_string(lends[1]), adminToken()).status, 200);
    // The reader's own list still shows 2: a returned lend stays in it and merely no longer counts
    // as open.
    CHECK_EQ(api().get("/api/lends", readerToken).body["data"]["total_records"], 2);

    REQUIRE_EQ(
        api().post("/api/admin/lends/return/" + std::to_string(lends[1]), Json::object(), adminToken()).status, 200);
    // Both lends are returned but still on record. Only open ones hold back a deletion, so the
    // book and then the user can go.
    CHECK_EQ(api().del(bookPath, adminToken()).status, 200);
    CHECK_EQ(api().del(userPath, adminToken()).status, 200);
}

TEST_CASE("the_last_administrator_stays_and_nobody_deletes_their_own_account")
{
    // A server of its own, because this test demotes and finally deletes the first administrator,
    // on whom adminToken() depends in the other tests.
    ServerProcess local;
    const Api client(local.port());
    const Reply signedIn = client.post("/api/auth/login", {{"email", adminEmail}, {"password", adminPassword}});
    REQUIRE(signedIn.status == 200);
    const std::string token = signedIn.body["data"]["token"];
    const Json self = signedIn.body["data"]["user"];
    const std::string selfPath = "/api/admin/users/" + std::to_string(self["id"].get<std::int64_t>());
    // The user's own name and email with role_id 2, so the role is the only thing that changes. No
    // password keys are sent, which leaves the password alone.
    const auto asReader = [](const Json& user) {
        return Json{{"name", user["name"]}, {"email", user["email"]}, {"role_id", 2}};
    };

    // Both rules apply here, since this is also the only administrator. The message about one's
    // own account is the one expected, so that rule is the first to answer.
    Reply reply = client.del(selfPath, token);
    CHECK_EQ(reply.status, 409);
    CHECK_EQ(reply.body["meta"]["message"], "You cannot delete your own account.");
    reply = client.put(selfPath, asReader(self), token);
    CHECK_EQ(reply.status, 409);
    CHECK(reply.body["meta"]["message"].get<std::string>().starts_with("This is the library's last administrator"));
    // The refusal must have left the role alone, and the request itself works only for an
    // administrator.
    CHECK_EQ(client.get(selfPath, token).body["data"]["role"]["name"], "admin");

    // With a second administrator the first may step down, and then the second
    // is the last one.
    const Reply second = client.post("/api/admin/users",
        {{"name", "Second Admin"}, {"email", "second-admin@silverbrook.test"}, {"password", "second-secret-1"},
            {"password_confirmation", "second-secret-1"}, {"role_id", 1}},
        token);
    REQUIRE_MESSAGE(second.status == 201, second.raw);
    CHECK_EQ(client.put(selfPath, asReader(self), token).status, 200);
    // The first administrator is a reader from here on and can no longer use admin routes, so the
    // second one signs in to carry on.
    const std::string secondToken = client.login("second-admin@silverbrook.test", "second-secret-1");
    const Json secondUser = second.body["data"];
    const std::string secondPath = "/api/admin/users/" + std::to_string(secondUser["id"].get<std::int64_t>());
    CHECK_EQ(client.put(secondPath, asReader(secondUser), secondToken).status, 409);
    CHECK_EQ(client.del(secondPath, secondToken).status, 409);
    // Allowed because neither rule applies any more: the account belongs to somebody else and is
    // no longer an administrator.
    CHECK_EQ(client.del(selfPath, secondToken).status, 200);
}

TEST_CASE("a_book_keeps_its_isbn_as_isbn13_finds_by_it_and_refuses_a_bad_or_taken_one")
{
    const auto author = firstId("/api/admin/authors");
    const auto category = firstId("/api/admin/categories");
    const auto publisher = firstId("/api/admin/publishers");
    auto form = withCover(bookForm("Numbered Pages", {author}, {category}, publisher), tinyPng());
    // An ISBN-10 with hyphens. For the ISBN-13 its first nine digits get the prefix 978 and a new
    // check digit: weighted 1 and 3 in turn, 978030640615 sums to 93, and 7 is missing to the next
    // ten. That gives 9780306406157, stored without hyphens.
    form.push_back({"isbn", "0-306-40615-2", "", ""});
    const Reply created = api().postForm("/api/admin/books", form, adminToken());
    REQUIRE(created.status == 201);
    CHECK(created.body["data"]["isbn"] == "9780306406157");
    const std::string slug = created.body["data"]["slug"];

    // The search gets the ISBN-13 with hyphens, though the book was entered as an ISBN-10. Both
    // are brought to the same thirteen digits, so they must meet.
    const Reply found = api().get("/api/books/search/978-0-306-40615-7");
    REQUIRE(found.status == 200);
    REQUIRE(found.body["data"]["data"].size() == 1);
    CHECK(found.body["data"]["data"][0]["slug"] == slug);
    CHECK(api().get("/api/books/" + slug).body["data"]["isbn"] == "9780306406157");

    // An ISBN and a part of the message expected for it. The first is the number of the book above
    // in its other form, the second ends in 8 where 7 is correct, and the third has only four
    // digits.
    const std::pair<const char*, const char*> refused[] = {
        {"978-0-306-40615-7", "already the book"},
        {"978-0-306-40615-8", "check digit"},
        {"12-34", "10 or 13 digits"},
    };
    for (const auto& [isbn, problem] : refused) {
        INFO(isbn);
        auto other = withCover(bookForm("Other Pages", {author}, {category}, publisher), tinyPng());
        other.push_back({"isbn", isbn, "", ""});
        const Reply reply = api().postForm("/api/admin/books", other, adminToken());
        CHECK(reply.status == 422);
        CHECK(reply.firstErrorField() == "isbn");
        CHECK(reply.firstError().find(problem) != std::string::npos);
    }

    // An update without the field keeps the number (the form of a client that has no
    // ISBN field); one that sends it blank clears it.
    auto update = bookForm("Numbered Pages", {author}, {category}, publisher);
    update.push_back({"_method", "PUT", "", ""});
    REQUIRE(api().postForm("/api/admin/books/" + slug, update, adminToken()).status == 200);
    CHECK(api().get("/api/books/" + slug).body["data"]["isbn"] == "9780306406157");
    // The same form once more, now with the field present but blank. The title is unchanged, so
    // the slug stays valid for these requests, and the cleared number must read as null, not as an
    // empty text.
    update.push_back({"isbn", "", "", ""});
    REQUIRE(api().postForm("/api/admin/books/" + slug, update, adminToken()).status == 200);
    CHECK(api().get("/api/books/" + slug).body["data"]["isbn"].is_null());
}
