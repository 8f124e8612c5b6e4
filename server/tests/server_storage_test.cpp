// The storage under the routes: the book search answered from its indexes must
// find exactly what a plain LIKE scan finds (on both engines), the stored book
// count must follow every write, and SQLite's write-ahead log must stay bounded
// under steady writes.
#include <doctest/doctest.h>

#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "book_store.h"
#include "database.h"
#include "postgres_engine.h"
#include "schema.h"
#include "search_index.h"
#include "sqlite_engine.h"
#include "test_support.h"

using namespace sbtest;

namespace {

// A throw-away database with the service's schema: a SQLite file, or a database
// of its own in the test command's PostgreSQL cluster for the cases that run on
// both engines (see CMakeLists.txt).
struct TempDatabase {
    TempDatabase()
        : folder(makeTempDir("sb-storage-test"))
        , file(folder / "library.sqlite3")
        , connection(onPostgres() ? std::unique_ptr<sb::Connection>(
                         std::make_unique<sb::PostgresConnection>(sharedCluster().freshDatabase()))
                                  : std::make_unique<sb::SqliteConnection>(file))
        , db(*connection)
    {
        sb::createSchema(db);
    }
    ~TempDatabase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::filesystem::path file;
    std::unique_ptr<sb::Connection> connection;
    sb::Connection& db;
};

std::int64_t insertBook(sb::Connection& db, const std::string& title, const std::string& description = {})
{
    static int serial = 0;
    return db
        .prepare("INSERT INTO books (title, slug, description, quantity, created_at, updated_at) "
                 "VALUES (?, ?, ?, 1, 'now', 'now') RETURNING id")
        .bindAll(title, "book-" + std::to_string(++serial), description)
        .insertedId();
}

std::int64_t insertAuthor(sb::Connection& db, const std::string& name, const std::vector<std::int64_t>& books)
{
    static int serial = 0;
    const auto id
        = db.prepare(
                "INSERT INTO authors (name, slug, created_at, updated_at) VALUES (?, ?, 'now', 'now') RETURNING id")
              .bindAll(name, "author-" + std::to_string(++serial))
              .insertedId();
    for (auto book : books)
        db.prepare("INSERT INTO book_authors (book_id, author_id, position) VALUES (?, ?, 0)").bindAll(book, id).run();
    return id;
}

// What the search finds by reading every title and author name.
std::vector<std::int64_t> scanned(sb::Connection& db, const std::string& keyword)
{
    auto st = db.prepare("SELECT b.id FROM books b WHERE lower(b.title) LIKE ?1 ESCAPE '\\' OR b.id IN "
                         "(SELECT ba.book_id FROM book_authors ba JOIN authors a ON a.id = ba.author_id "
                         "WHERE lower(a.name) LIKE ?1 ESCAPE '\\') ORDER BY b.id DESC");
    st.bindAll(sb::containsPattern(keyword));
    std::vector<std::int64_t> ids;
    while (st.step())
        ids.push_back(st.integer(0));
    return ids;
}

std::vector<std::int64_t> idsOf(const sb::Json& page)
{
    std::vector<std::int64_t> ids;
    for (const auto& book : page["data"])
        ids.push_back(book["id"].get<std::int64_t>());
    return ids;
}

// Keywords that tell an index answer from a scan: short ones (no trigram),
// ASCII case, letters LIKE does not fold (É/é, Ü/ü, the Kelvin sign, long s),
// LIKE's own wildcards and escape, the FTS5 quote, emoji, spaces.
const char* const keywords[] = {"silent", "SILENT river", "ver o", "IVER", "a", "ab", "Ab", "ü", "Ü", "straße",
    "STRASSE", "asse", "école", "ÉCOLE", "cole", "100%", "0% p", "%", "%%%", "_", "e_c", "snake_case", "___", "\\",
    "k\\s", "\"", "s \"m", "\"\"\"", "📚", "📚 b", "kel", "KELVIN", "ſtr", "str", "hart", "josé", "JOSÉ", "é m", "ngũgĩ",
    "NGŨGĨ", " ", "   ", "no such thing", "\xff\xfe\xfd", "*", "a*", "NEAR(a b)", "title:x", "-ab", "OR", "and not"};

// "5,3,1": readable in a failure message.
std::string listed(const std::vector<std::int64_t>& ids)
{
    std::string text;
    for (auto id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

void expectSearchEqualsScan(sb::Connection& db)
{
    sb::ReadTransaction view(db);
    for (const char* keyword : keywords) {
        const std::string shown = keyword;
        CAPTURE(shown);
        const auto expected = scanned(db, keyword);
        const sb::Json all = sb::bookSearchPage(db, keyword, {.page = 1, .limit = 1000}, "");
        CHECK_EQ(listed(idsOf(all)), listed(expected));
        CHECK_EQ(all["total_records"].get<std::int64_t>(), static_cast<std::int64_t>(expected.size()));
        // The second page of two is the third and fourth match.
        const sb::Json second = sb::bookSearchPage(db, keyword, {.page = 2, .limit = 2}, "");
        const std::vector<std::int64_t> slice(expected.begin() + std::min<std::size_t>(2, expected.size()),
            expected.begin() + std::min<std::size_t>(4, expected.size()));
        CHECK_EQ(listed(idsOf(second)), listed(slice));
    }
}

std::int64_t countedBooks(sb::Connection& db)
{
    return sb::bookPage(db, {.page = 1, .limit = 1}, "")["total_records"].get<std::int64_t>();
}

std::int64_t actualBooks(sb::Connection& db)
{
    auto st = db.prepare("SELECT COUNT(*) FROM books");
    st.step();
    return st.integer(0);
}

}  // namespace

TEST_CASE("indexed_book_search_finds_exactly_what_a_scan_finds_and_follows_writes")
{
    TempDatabase temp;
    auto& db = temp.db;
    const auto river = insertBook(db, "The Silent River");
    insertBook(db, "silent river of autumn");
    insertBook(db, "Ünïcödé Straße");
    insertBook(db, "STRASSE");
    insertBook(db, "École Normale");
    const auto ecole = insertBook(db, "école normale");
    insertBook(db, "100% Pure");
    insertBook(db, "100 percent");
    insertBook(db, "snake_case guide");
    insertBook(db, "snakeXcase and snake___case");
    insertBook(db, "Back\\slash");
    const auto quoted = insertBook(db, "quote \"marks\" and \"\"\"");
    insertBook(db, "emoji 📚 books 📚");
    insertBook(db, "\u212Aelvin scale");  // KELVIN SIGN, which Unicode folds to k
    insertBook(db, "ſtrange");  // LONG S, folded to s
    insertBook(db, "ab");
    insertBook(db, "A");
    insertBook(db, "title with   three spaces * NEAR(a b) -ab OR and not");
    const auto plain = insertBook(db, "Plain Book");
    const auto hart = insertAuthor(db, "Amelia Hart", {river, plain});
    insertAuthor(db, "JOSÉ Martí", {ecole});
    insertAuthor(db, "Ngũgĩ wa Thiong'o", {quoted, river});
    expectSearchEqualsScan(db);

    // The indexes follow inserts, updates and deletes of books and authors.
    db.prepare("UPDATE books SET title = ? WHERE id = ?").bindAll("Silent Snake_Case 100%", plain).run();
    db.prepare("DELETE FROM books WHERE id = ?").bindAll(ecole).run();
    insertBook(db, "A new silent ÉCOLE");
    db.prepare("UPDATE authors SET name = ? WHERE id = ?").bindAll("Straße Hart", hart).run();
    db.prepare("DELETE FROM authors WHERE name = ?").bindAll("Ngũgĩ wa Thiong'o").run();
    insertAuthor(db, "Josée Kelvin", {quoted});
    expectSearchEqualsScan(db);
}

TEST_CASE("a_database_without_the_search_index_and_book_count_gains_them_on_open")
{
    TempDatabase temp;
    auto& db = temp.db;
    const auto first = insertBook(db, "The Silent River");
    insertAuthor(db, "Amelia Hart", {first});
    // A database as the service wrote it before the index and the count existed.
    for (const char* name : {"books_title_search", "authors_name_search", "row_counts"})
        db.execute(("DROP TABLE " + std::string(name)).c_str());
    auto triggers = db.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                               "(sql LIKE '%search%' OR sql LIKE '%row_counts%')");
    std::vector<std::string> stale;
    while (triggers.step())
        stale.push_back(triggers.text(0));
    for (const auto& name : stale)
        db.execute(("DROP TRIGGER " + name).c_str());
    insertBook(db, "silent river of autumn");
    const auto third = insertBook(db, "École Normale");
    insertAuthor(db, "Silent Author", {third});

    sb::SqliteConnection reopened(temp.file);
    sb::createSchema(reopened);
    expectSearchEqualsScan(reopened);
    CHECK_EQ(listed(idsOf(sb::bookSearchPage(reopened, "silent", {.page = 1, .limit = 1000}, ""))),
        listed({third, third - 1, first}));
    CHECK_EQ(countedBooks(reopened), 3);
    // Opening again neither duplicates index rows nor recounts wrongly.
    sb::createSchema(reopened);
    expectSearchEqualsScan(reopened);
    CHECK_EQ(countedBooks(reopened), 3);
}

TEST_CASE("stored_book_count_follows_inserts_deletes_and_rollbacks_and_pages_cover_the_catalogue")
{
    TempDatabase temp;
    auto& db = temp.db;
    CHECK_EQ(countedBooks(db), 0);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(insertBook(db, "Book " + std::to_string(i)));
    db.prepare("DELETE FROM books WHERE id IN (?, ?, ?)").bindAll(ids[0], ids[7], ids[24]).run();
    db.prepare("UPDATE books SET title = 'renamed' WHERE id = ?").bindAll(ids[3]).run();
    {
        sb::WriteTransaction rolledBack(db);
        insertBook(db, "never committed");
    }
    CHECK_EQ(countedBooks(db), actualBooks(db));
    CHECK_EQ(countedBooks(db), 22);

    // Pages of the whole catalogue, read one after another, are the catalogue.
    std::vector<std::int64_t> paged;
    for (std::int64_t page = 1; page <= 4; ++page) {
        const auto ids = idsOf(sb::bookPage(db, {.page = page, .limit = 7}, ""));
        paged.insert(paged.end(), ids.begin(), ids.end());
    }
    CHECK_EQ(listed(paged), listed(idsOf(sb::bookPage(db, {.page = 1, .limit = 1000}, ""))));
    CHECK_EQ(paged.size(), 22u);
    CHECK(std::is_sorted(paged.rbegin(), paged.rend()));
}

TEST_CASE("write_ahead_log_stays_bounded_while_readers_overlap_a_stream_of_writes")
{
    TempDatabase temp;
    sb::Database pool(temp.file);
    const auto wal = std::filesystem::path(temp.file.string() + "-wal");

    // Two readers whose read transactions overlap, so that at almost every
    // moment some reader still uses the log's older part.
    std::atomic<bool> done{false};
    auto reader = [&](int startDelayMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(startDelayMs));
        while (!done) {
            auto lease = pool.connect();
            sb::ReadTransaction view(*lease);
            auto st = lease->prepare("SELECT COUNT(*) FROM books");
            st.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
        }
    };
    std::thread first(reader, 0);
    std::thread second(reader, 3);

    const std::string description(3000, 'x');
    std::uintmax_t largest = 0;
    {
        auto writer = pool.connect();
        for (int i = 0; i < 3000; ++i) {
            sb::WriteTransaction tx(*writer);
            insertBook(*writer, "Book " + std::to_string(i), description);
            tx.commit();
            std::error_code ignored;
            largest = std::max(largest, std::filesystem::file_size(wal, ignored));
        }
    }
    done = true;
    first.join();
    second.join();
    // 3000 commits of a 3 KB book write well over 100 MB of log; it is cut back at 16 MiB.
    MESSAGE("largest write-ahead log: " << largest / 1024 << " KiB");
    CHECK_LT(largest, std::uintmax_t{20} * 1024 * 1024);
}

TEST_CASE("covers_cut_off_by_a_stop_are_removed_at_start")
{
    ServerProcess local;
    const auto covers = local.dataDir() / "storage" / "covers";
    const auto cutOff = covers / ".0123456789abcdef.png.part";
    const auto kept = covers / "0123456789abcdef.png";
    std::ofstream(cutOff, std::ios::binary) << "half a picture";
    std::ofstream(kept, std::ios::binary) << tinyPng();
    local.restart();
    CHECK(!std::filesystem::exists(cutOff));
    CHECK(std::filesystem::exists(kept));
    CHECK_EQ(Api(local.port()).get("/storage/covers/0123456789abcdef.png").status, 200);
}

TEST_CASE("with_the_disk_full_writes_answer_507_and_code_requests_answer_alike")
{
    // A small file system of its own for the data folder: needs the right to
    // mount (root in a container); elsewhere the case says so and passes.
    const auto mountPoint = makeTempDir("sb-full");
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8m") != 0) {
        MESSAGE("not run: cannot mount a small file system here");
        std::filesystem::remove(mountPoint);
        return;
    }
    {
        ServerProcess local({.extraArgs = {"--data", (mountPoint / "data").string()}});
        const Api client(local.port());
        const std::string admin = client.login(adminEmail, adminPassword);
        REQUIRE_EQ(client
                       .post("/api/auth/register",
                           {{"name", "Known"}, {"email", "known-full@example.test"}, {"password", "password-123"},
                               {"password_confirmation", "password-123"}})
                       .status,
            201);
        // Fill what is left.
        {
            std::ofstream filler(mountPoint / "filler", std::ios::binary);
            const std::string block(64 * 1024, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                ;
        }
        const Reply cover = client.postForm("/api/admin/books",
            {{"title", "Full Disk", "", ""}, {"description", "No room for it.", "", ""}, {"quantity", "1", "", ""},
                {"authors_id[]", "1", "", ""}, {"categories_id[]", "1", "", ""}, {"publisher_id", "1", "", ""},
                {"published_at", "2023-05-17 00:00:00.000", "", ""},
                {"thumbnail", tinyPng(), "cover.png", "image/png"}},
            admin);
        INFO(cover.raw);
        CHECK_EQ(cover.status, 507);
        CHECK(cover.body["meta"]["message"].get<std::string>().find("storage is full") != std::string::npos);
        const Reply known = client.post("/api/auth/forgot-password/send-otp", {{"email", "known-full@example.test"}});
        const Reply unknown = client.post("/api/auth/forgot-password/send-otp", {{"email", "ghost-full@example.test"}});
        CHECK_EQ(known.status, 507);
        CHECK_EQ(known.status, unknown.status);
        CHECK_EQ(known.raw, unknown.raw);
        CHECK_EQ(client.get("/api/books?page=1&limit=5").status, 200);  // reading goes on
        local.stop();
    }
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    std::filesystem::remove(mountPoint);
}
