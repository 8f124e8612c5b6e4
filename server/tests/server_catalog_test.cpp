// The reader's catalogue: pages, search, categories and the reply shapes.
#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

namespace {
// Takes the page envelope, not the whole reply: the books sit in its own "data" list, and their
// order is kept.
std::vector<std::string> titles(const Json& page)
{
    std::vector<std::string> out;
    for (const auto& book : page["data"])
        out.push_back(book["title"]);
    return out;
}
}  // namespace

// Walks the paging rules over a catalogue of 64 books. The expected page is the one the service
// reports back, which differs from the one asked for when that was 0 or missing.
TEST_CASE("book_pages_have_the_envelope_and_cover_the_whole_list")
{
    struct Case {
        std::string query;
        int page, size, totalPages;
    };
    // At 20 a page, 64 books make three full pages and a fourth of 4; at 10 a page they make 7. A
    // page past the end answers with an empty list and keeps its number, while page 0 becomes page
    // 1.
    const Case cases[] = {
        {"?page=1&limit=20", 1, 20, 4},
        {"?page=4&limit=20", 4, 4, 4},
        {"?page=5&limit=20", 5, 0, 4},
        {"?page&limit", 1, 20, 4},  // bare keys mean the defaults
        {"", 1, 20, 4},
        {"?page=1&limit=5000", 1, 64, 1},  // capped at 1000
        {"?page=0&limit=10", 1, 10, 7},
    };
    for (const auto& c : cases) {
        const Reply reply = api().get("/api/books" + c.query);
        REQUIRE(reply.status == 200);
        const Json& page = reply.body["data"];
        CHECK_EQ(page["current_page"], c.page);
        CHECK_EQ(page["total_page"], c.totalPages);
        CHECK_EQ(page["total_records"], 64);
        CHECK_EQ(page["data"].size(), static_cast<std::size_t>(c.size));
    }
    // A page that is not a number is refused, unlike 0, which is corrected.
    const Reply bad = api().get("/api/books?page=abc");
    CHECK_EQ(bad.status, 422);
}

// Follows one book from the list to its cover and its detail, so the links and the slug in the
// list are shown to work as well as to be present.
TEST_CASE("book_json_has_the_fields_the_client_reads")
{
    const Reply reply = api().get("/api/books?page=1&limit=1");
    const Json book = reply.body["data"]["data"][0];
    for (const char* key : {"id", "title", "slug", "description", "authors", "thumbnail", "categories", "published_at",
             "quantity", "publisher"})
        CHECK(book.contains(key));
    CHECK(book["quantity"].is_number_integer());
    // The extra parentheses are needed: doctest cannot take apart an expression joined with && and
    // refuses to compile it bare.
    CHECK((book["authors"].is_array() && !book["authors"].empty()));
    CHECK(book["publisher"]["name"].is_string());
    const std::string url = book["thumbnail"];
    const std::string prefix = "http://127.0.0.1:" + std::to_string(server().port()) + "/storage/covers/";
    // Required, since the next step cuts the host off by length and would request a wrong path if
    // the address began otherwise.
    REQUIRE(url.rfind(prefix, 0) == 0);
    // Removes scheme, host and port from the address, leaving a path that begins with
    // /storage/covers/.
    const Reply cover
        = api().get(url.substr(std::string("http://127.0.0.1:" + std::to_string(server().port())).size()));
    CHECK_EQ(cover.status, 200);
    CHECK_EQ(cover.header("Content-Type"), std::string("image/png"));
    // A PNG file begins with these four bytes, so the body is an image and not an error page sent
    // with status 200.
    CHECK(cover.raw.rfind("\x89PNG", 0) == 0);

    const Reply detail = api().get("/api/books/" + book["slug"].get<std::string>());
    CHECK_EQ(detail.status, 200);
    // The detail adds what is on the shelf to the book of the list.
    Json shown = detail.body["data"];
    // None of this book's copies is on loan, so the number on the shelf equals the quantity and no
    // due date is given.
    CHECK_EQ(shown["availability"],
        Json{{"copies", book["quantity"]}, {"on_shelf", book["quantity"]}, {"next_due", nullptr}});
    // With the added part taken away, the detail must equal the list's book field for field.
    shown.erase("availability");
    CHECK_EQ(shown, book);
}

// Covers an unknown book, an unknown category and a path that no route serves: all three answer
// with the same JSON shape.
TEST_CASE("unknown_slug_is_404_with_a_message")
{
    for (const char* path : {"/api/books/no-such-book", "/api/categories/no-such-category", "/api/no/such/route"}) {
        const Reply reply = api().get(path);
        CHECK_EQ(reply.status, 404);
        CHECK(reply.body["meta"]["message"].is_string());
    }
}

// The request names gzip, deflate and brotli as acceptable, and the reply must still come without
// a content encoding.
TEST_CASE("replies_are_uncompressed_json_even_when_brotli_is_offered")
{
    // Qt asks for these encodings on every request.
    const Reply reply
        = api().send("GET", "/api/books?page=1&limit=20", std::nullopt, {}, {{"Accept-Encoding", "gzip, deflate, br"}});
    CHECK_EQ(reply.status, 200);
    CHECK_EQ(reply.header("Content-Encoding"), std::string());
    CHECK_EQ(reply.header("Content-Type"), std::string("application/json; charset=utf-8"));
    CHECK(reply.body.is_object());
}

TEST_CASE("search_matches_titles_and_authors_ignoring_case")
{
    // The keyword is part of the path, so its space has to be encoded before it is sent.
    const Reply byTitle = api().get("/api/books/search/" + segment("silent RIVER") + "?page&limit");
    REQUIRE(byTitle.status == 200);
    // The whole list is compared: one match, although the case of the keyword differs from that of
    // the title.
    CHECK(titles(byTitle.body["data"]) == std::vector<std::string>{"The Silent River"});

    const Reply byAuthor = api().get("/api/books/search/" + segment("amelia hart") + "?page=1&limit=1000");
    REQUIRE(byAuthor.status == 200);
    CHECK(byAuthor.body["data"]["total_records"].get<int>() >= 5);
    // The high limit puts all matches on one page. A book may have several authors, so it is
    // enough that one of them has the name searched for.
    for (const auto& book : byAuthor.body["data"]["data"]) {
        bool hasAuthor = false;
        for (const auto& author : book["authors"])
            hasAuthor |= author["name"] == "Amelia Hart";
        CHECK(hasAuthor);
    }

    // A full second page of 10 also shows that the keyword matches at least 20 books.
    const Reply paged = api().get("/api/books/search/the?page=2&limit=10");
    CHECK_EQ(paged.body["data"]["current_page"], 2);
    CHECK_EQ(paged.body["data"]["data"].size(), 10u);
}

// Sends keywords that mean something to SQL, to LIKE patterns or to a URL, and expects them to be
// looked up as plain text that matches nothing.
TEST_CASE("search_keywords_are_data_not_sql_or_paths")
{
    // Taken as LIKE wildcards, % and _ would match every title and the total would not be 0. The
    // slash, question mark and hash would split the path if they were not encoded.
    const std::string keywords[] = {"%", "_", "\\", "' OR 1=1 --", "\"; DROP TABLE books; --", "a/b", "50% off",
        "?page=1", "#x", "\xff\xfe bytes that are not UTF-8"};
    for (const auto& keyword : keywords) {
        const Reply reply = api().get("/api/books/search/" + segment(keyword) + "?page=1&limit=1000");
        CHECK_EQ(reply.status, 200);
        CHECK_EQ(reply.body["data"]["total_records"], 0);
    }
    CHECK_EQ(api().get("/api/books/" + segment("' OR '1'='1")).status, 404);
    CHECK_EQ(api().get("/api/books/" + segment("\xff\xfe")).status, 404);
    // The administration's searches must also answer bytes that are not UTF-8 with a normal reply
    // instead of an error.
    for (const char* search : {"/api/admin/authors/search/", "/api/admin/users/search/", "/api/admin/lends/search/"})
        CHECK_EQ(api().get(search + segment("\xff\xfe") + "?page=1&limit=20", adminToken()).status, 200);
    // The table is still there with all its 64 books after the DROP and OR keywords.
    CHECK_EQ(api().get("/api/books?page=1&limit=1").body["data"]["total_records"], 64);
}

TEST_CASE("category_list_carries_up_to_five_books_each")
{
    const Reply reply = api().get("/api/categories?page=1");
    REQUIRE(reply.status == 200);
    const Json& page = reply.body["data"];
    CHECK_EQ(page["total_records"], 8);
    CHECK_EQ(page["data"].size(), 8u);
    for (const auto& category : page["data"]) {
        CHECK((category["name"].is_string() && category["slug"].is_string()));
        REQUIRE(category["books"].is_array());
        // The upper bound is the point of the list: a larger category is cut to five books here
        // and shown in full on its own pages.
        CHECK((!category["books"].empty() && category["books"].size() <= 5));
    }
}

// Takes the first category of the list and checks that its own page is paged separately and holds
// books of that category.
TEST_CASE("category_show_has_a_page_of_its_books")
{
    const Reply list = api().get("/api/categories?page=1");
    const std::string slug = list.body["data"]["data"][0]["slug"];
    const Reply first = api().get("/api/categories/" + slug + "?page=1");
    REQUIRE(first.status == 200);
    const Json& books = first.body["data"]["books"];
    CHECK(books["current_page"] == 1);
    // More than the five that the list would carry, so the total counts the whole category and not
    // an excerpt.
    CHECK(books["total_records"].get<int>() > 5);
    CHECK(books["data"].is_array());
    // A book may be in several categories, so one matching slug among them is enough.
    for (const auto& book : books["data"]) {
        bool inCategory = false;
        for (const auto& category : book["categories"])
            inCategory |= category["slug"] == slug;
        CHECK(inCategory);
    }
    const Reply second = api().get("/api/categories/" + slug + "?page=2");
    CHECK_EQ(second.body["data"]["books"]["current_page"], 2);
}

TEST_CASE("every_reply_forbids_type_sniffing")
{
    // One path each for a good reply, a refused one, an unknown route and a missing stored file,
    // because the header is expected on errors too.
    const std::pair<const char*, int> paths[] = {
        {"/api/books?page=1&limit=1", 200},
        {"/api/lends", 401},
        {"/api/no-such-thing", 404},
        {"/storage/covers/missing.png", 404},
    };
    for (const auto& [path, status] : paths) {
        CAPTURE(path);
        const Reply reply = api().get(path);
        CHECK_EQ(reply.status, status);
        CHECK_EQ(reply.header("X-Content-Type-Options"), std::string("nosniff"));
    }
}

// Compares GET and HEAD for a stored cover, a JSON list and a single book.
TEST_CASE("head_is_answered_wherever_get_is_with_the_same_head_and_no_body")
{
    const Json book = api().get("/api/books?page=1&limit=1").body["data"]["data"][0];
    const std::string origin = "http://127.0.0.1:" + std::to_string(server().port());
    const std::string cover = book["thumbnail"].get<std::string>().substr(origin.size());
    const std::string paths[] = {cover, "/api/books?page=1&limit=1", "/api/books/" + book["slug"].get<std::string>()};
    for (const std::string& path : paths) {
        CAPTURE(path);
        const Reply got = api().get(path);
        REQUIRE_EQ(got.status, 200);
        httplib::Client client(origin);
        const auto head = client.Head(path);
        // The result is empty when the connection itself fails, so it is checked before it is
        // dereferenced.
        REQUIRE(head);
        CHECK_EQ(head->status, 200);
        CHECK_EQ(head->get_header_value("Content-Type"), got.header("Content-Type"));
        // HEAD announces the length that the GET body has, although it sends no body.
        CHECK_EQ(head->get_header_value("Content-Length"), std::to_string(got.raw.size()));
        CHECK(head->body.empty());
    }
    // What GET does not answer, HEAD does not either.
    httplib::Client client(origin);
    const auto missing = client.Head("/storage/covers/missing.png");
    REQUIRE(missing);
    CHECK_EQ(missing->status, 404);
    const auto unlisted = client.Head("/api/lends");
    REQUIRE(unlisted);
    CHECK_EQ(unlisted->status, 401);
}

// Plants a title in the database that the service was not told about and uses it as a marker:
// while the old title is shown, the kept page is in use; once the new one appears, the page has
// been built again.
TEST_CASE("sign_ins_keep_the_catalogue_pages_and_only_a_catalogue_change_retires_them")
{
    // A server of its own, because the case renames a book and adds to the catalogue, while other
    // cases count on fixed totals. doctest runs the case from the top for each subcase, so every
    // one starts with a fresh server.
    ServerProcess own;
    const Api through(own);
    const auto newestTitle = [&through] {
        return through.get("/api/books?page=1&limit=20").body["data"]["data"][0]["title"].get<std::string>();
    };
    const std::string kept = newestTitle();
    REQUIRE_EQ(newestTitle(), kept);  // built once, then kept

    // The newest book renamed behind the service's back, moving none of its counts
    // (on PostgreSQL with the catalogue's trigger held off for that one change): a
    // page built again shows the new title, a kept one the old.
    {
        const auto store = own.openStore();
        sb::WriteTransaction tx(*store);
        const bool postgres = store->engine() == sb::Connection::Engine::Postgres;
        // The trigger is switched on again inside the same transaction, so that the later
        // catalogue changes are noticed as usual.
        if (postgres)
            store->execute("ALTER TABLE books DISABLE TRIGGER books_change");
        // The highest id is the book that the list shows first, which is the title newestTitle
        // reads.
        store->prepare("UPDATE books SET title = ? WHERE id = (SELECT MAX(id) FROM books)")
            .bindAll("Renamed Behind")
            .run();
        if (postgres)
            store->execute("ALTER TABLE books ENABLE TRIGGER books_change");
        tx.commit();
    }

    // Each of these commits (a token, a throttle record, a new reader, a token
    // ended); none of them touches what a page shows.
    const std::string reader = through.login(readerEmail, readerPassword);
    CHECK_NE(through.post("/api/auth/login", {{"email", readerEmail}, {"password", "not-the-password"}}).status, 200);
    through.newReader();
    CHECK_EQ(through.post("/api/auth/logout", Json::object(), reader).status, 200);
    // Still the old title, so none of the sign-in traffic above made the service build the page
    // again.
    CHECK_EQ(newestTitle(), kept);

    const std::string admin = through.login(adminEmail, adminPassword);
    // Each subcase changes something other than the renamed book. The new title at the end can
    // therefore come only from a rebuilt page, not from the change itself.
    SUBCASE("a new category")
    {
        CHECK_EQ(through.post("/api/admin/categories", {{"name", "Sea Songs"}}, admin).status, 201);
    }
    SUBCASE("an author renamed")
    {
        const Json authors = through.get("/api/admin/authors?page=1", admin).body["data"]["data"];
        REQUIRE_FALSE(authors.empty());
        const std::string slug = authors[0]["slug"];
        CHECK_EQ(through.put("/api/admin/authors/" + slug, {{"name", "Someone Else"}}, admin).status, 200);
    }
    SUBCASE("a new publisher")
    {
        CHECK_EQ(through.post("/api/admin/publishers", {{"name", "Harbour Press"}}, admin).status, 201);
    }
    CHECK_EQ(newestTitle(), "Renamed Behind");
}
