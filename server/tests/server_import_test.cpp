// Books brought in by batches of spreadsheet rows: what each row becomes, a dry run
// that writes nothing, and a second import that creates nothing twice.
#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

namespace {

// The status must be 200 even when rows are refused, since a refusal of a single row is reported
// inside the returned data. The kind ends the path, so the same helper serves books and users.
Json importBatch(bool dryRun, const Json& rows, const std::string& kind = "books")
{
    const Reply reply = api().post("/api/admin/import/" + kind, {{"dry_run", dryRun}, {"rows", rows}}, adminToken());
    REQUIRE_EQ(reply.status, 200);
    return reply.body["data"];
}

// Reads the search's total rather than counting the rows on the page, so the limit of 100 does not
// cap the answer.
std::int64_t booksTitled(const std::string& keyword)
{
    return api().get("/api/books/search/" + segment(keyword) + "?limit=100").body["data"]["total_records"];
}

// Flattens each row to one string, such as "created" or "refused: The title is missing.", in the
// order of the batch. Two runs can then be compared whole, reasons included.
std::vector<std::string> outcomes(const Json& batch)
{
    std::vector<std::string> out;
    for (const auto& row : batch["rows"])
        out.push_back(row["outcome"].get<std::string>()
            + (row.contains("reason") ? ": " + row["reason"].get<std::string>() : ""));
    return out;
}

}  // namespace

TEST_CASE("an_import_reports_each_row_a_dry_run_writes_nothing_and_a_second_import_creates_nothing_twice")
{
    // Rows 2 and 6 are good and the other three each fail in their own way: a wrong ISBN check
    // digit (7 would fit, 8 does not), an empty title, and a barcode that row 2 already claims.
    const Json rows = Json::array({
        {{"row", 2}, {"title", "Quillmoor Tides"}, {"isbn", "978-0-306-40615-7"},
            {"authors", "Ada Quillmoor; Quillmoor, Bea"}, {"publisher", "Quillmoor Press"},
            {"categories", "quillmoor sea"}, {"year", "1999"}, {"barcodes", "QM-0001;QM-0002"}, {"shelf", "A3"}},
        {{"row", 3}, {"title", "Quillmoor Bad Number"}, {"isbn", "9780306406158"}},
        {{"row", 4}, {"title", ""}, {"authors", "Ada Quillmoor"}},
        {{"row", 5}, {"title", "Quillmoor Twin"}, {"barcodes", "QM-0002"}},  // the first row's copy
        {{"row", 6}, {"title", "Quillmoor Harbour"}, {"authors", "ADA QUILLMOOR"}, {"publisher", "quillmoor press"},
            {"copies", 2}},
    });

    const Json dry = importBatch(true, rows);
    CHECK(dry["dry_run"] == true);
    CHECK_EQ(dry["created"], 2);
    CHECK_EQ(dry["refused"], 3);
    const auto said = outcomes(dry);
    REQUIRE_EQ(said.size(), 5u);
    CHECK_EQ(said[0], "created");
    CHECK(said[1].find("refused: ") == 0);
    CHECK_EQ(said[2], "refused: The title is missing.");
    // The clash is with an earlier row of the same batch, so it has to be noticed even in a dry
    // run, where that row is never stored.
    CHECK(said[3].find("QM-0002 is already used") != std::string::npos);
    // Index 3 carries row 5: the answer keeps the caller's own row numbers, not positions in the
    // array.
    CHECK_EQ(dry["rows"][3]["row"], 5);
    CHECK_EQ(booksTitled("Quillmoor"), 0);  // a dry run writes nothing

    const Json done = importBatch(false, rows);
    // The real run must give the same outcome and reason for each row as the dry run did.
    CHECK(outcomes(done) == said);
    CHECK_EQ(booksTitled("Quillmoor"), 2);
    const Reply book = api().get("/api/books/" + segment(done["rows"][0]["slug"].get<std::string>()));
    REQUIRE_EQ(book.status, 200);
    // Sent with hyphens, kept as digits only.
    CHECK_EQ(book.body["data"]["isbn"], "9780306406157");
    // Two barcodes in the row make two copies; the second book gets its two from the copies field
    // instead.
    CHECK_EQ(book.body["data"]["quantity"], 2);
    // Only the semicolon parts authors: "Quillmoor, Bea" is one name despite its comma, so the
    // count is 2 and not 3.
    CHECK_EQ(book.body["data"]["authors"].size(), 2u);
    CHECK_EQ(book.body["data"]["publisher"]["name"], "Quillmoor Press");
    const Reply harbour = api().get("/api/books/" + segment(done["rows"][4]["slug"].get<std::string>()));
    CHECK_EQ(harbour.body["data"]["quantity"], 2);
    // Names are matched case aside: the second book shares the first's author and publisher.
    CHECK_EQ(harbour.body["data"]["authors"][0]["id"], book.body["data"]["authors"][0]["id"]);
    CHECK_EQ(harbour.body["data"]["publisher"]["id"], book.body["data"]["publisher"]["id"]);

    const Json again = importBatch(false, rows);
    CHECK_EQ(again["created"], 0);
    // The two good rows now come back as reused, and the quantity checked below stays 2 instead of
    // growing to 4.
    CHECK_EQ(again["reused"], 2);
    CHECK_EQ(booksTitled("Quillmoor"), 2);
    CHECK_EQ(
        api().get("/api/books/" + segment(done["rows"][0]["slug"].get<std::string>())).body["data"]["quantity"], 2);
}

TEST_CASE("a_batch_is_refused_whole_when_it_is_not_one")
{
    // 501 rows, numbered 2 to 502, are refused together; the title search at the end shows that
    // none of them was stored.
    Json tooMany = Json::array();
    for (int i = 0; i < 501; ++i)
        tooMany.push_back({{"row", i + 2}, {"title", "Overflow " + std::to_string(i)}});
    CHECK_EQ(api().post("/api/admin/import/books", {{"rows", tooMany}}, adminToken()).status, 422);
    CHECK_EQ(api().post("/api/admin/import/books", {{"rows", "no"}}, adminToken()).status, 422);
    CHECK_EQ(
        api().post("/api/admin/import/books", {{"dry_run", "yes"}, {"rows", Json::array()}}, adminToken()).status, 422);
    // A reader's token gets 403 here, where the admin's malformed requests above got 422.
    CHECK_EQ(api().post("/api/admin/import/books", {{"rows", Json::array()}}, readerToken()).status, 403);
    CHECK_EQ(booksTitled("Overflow"), 0);
}

TEST_CASE("readers_are_imported_once_with_no_usable_password_and_cards_and_emails_checked")
{
    // Row 4 repeats the card of row 2 in lower case, and must still be refused as Orla Quenby's.
    const Json rows = Json::array({
        {{"row", 2}, {"name", "Orla Quenby"}, {"email", "orla.quenby@example.test"}, {"address", "3 Mill Row"},
            {"card", "QB-100"}},
        {{"row", 3}, {"name", "Bad Mail"}, {"email", "not-an-address"}},
        {{"row", 4}, {"name", "Card Twin"}, {"email", "card.twin@example.test"}, {"card", "qb-100"}},
        {{"row", 5}, {"name", ""}, {"email", "nameless@example.test"}},
    });
    const Json dry = importBatch(true, rows, "users");
    const auto said = outcomes(dry);
    REQUIRE_EQ(said.size(), 4u);
    CHECK_EQ(said[0], "created");
    CHECK(said[1].find("refused: ") == 0);
    CHECK(said[2].find("is already Orla Quenby's") != std::string::npos);
    CHECK(said[3].find("refused: ") == 0);
    // A lambda, so that each call searches afresh: 0 after the dry run, then 1 after both real
    // ones.
    const auto found = [] {
        return api().get("/api/admin/users/search/quenby", adminToken()).body["data"]["total_records"].get<int>();
    };
    CHECK_EQ(found(), 0);

    const Json done = importBatch(false, rows, "users");
    CHECK(outcomes(done) == said);
    CHECK_EQ(found(), 1);
    // No password lets anyone in, not even an empty or a guessed one.
    for (const char* password : {"", "password", "!imported-"})
        CHECK_NE(
            api().post("/api/auth/login", {{"email", "orla.quenby@example.test"}, {"password", password}}).status, 200);

    const Json again = importBatch(false, rows, "users");
    CHECK_EQ(again["created"], 0);
    CHECK_EQ(again["reused"], 1);
    CHECK_EQ(found(), 1);
}
