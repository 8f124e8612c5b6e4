// `backup` and `restore` on the command line and the administration's download:
// a snapshot taken while the service writes restores to one consistent state,
// a quiet library restores record for record and cover for cover, and a damaged
// or foreign file is refused with nothing written.
#include <doctest/doctest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "test_support.h"

using namespace sbtest;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that archive and cover bytes come back unchanged. A file that cannot be
// opened reads as an empty string.
std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates whatever the file held, which lets the refusal cases reuse one path. The temporary
// stream closes at the end of the statement, so the bytes are written out before a server process
// is started to read them.
void spit(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every row of every table, in rowid order, as text: two libraries with the same
// dump hold the same records.
std::map<std::string, std::vector<std::string>> dumpTables(const fs::path& file)
{
    sqlite3* db = nullptr;
    // Opened without the create flag: a missing library fails here instead of being made anew and
    // dumped as empty.
    REQUIRE(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    std::map<std::string, std::vector<std::string>> dump;
    for (const auto& table : tables) {
        // Makes the key even when the table has no rows, so that an empty table still counts when
        // two dumps are compared.
        auto& rows = dump[table];
        // A table name cannot be bound as a parameter, so it goes into the SQL text in double
        // quotes.
        REQUIRE(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &st, nullptr) == SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // SQLite turns a number into text for this call. The byte count is asked for
                // afterwards, so that it is the length of the converted value.
                const auto* text = sqlite3_column_blob(st, c);
                row.append(text ? std::string(static_cast<const char*>(text), sqlite3_column_bytes(st, c)) : "<null>");
                // The separator keeps the column borders: without it the values "ab", "c" and "a",
                // "bc" would make the same row text.
                row += '\x1f';
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        // A SELECT without ORDER BY promises no order, so the rows are sorted and two dumps
        // compare by content alone.
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close_v2(db);
    return dump;
}

// Keyed by file name, so the order in which the directory lists its files does not matter. Equal
// maps mean the same names with the same bytes.
std::map<std::string, std::string> coversIn(const fs::path& dataDir)
{
    std::map<std::string, std::string> covers;
    for (const auto& entry : fs::directory_iterator(dataDir / "storage" / "covers"))
        covers[entry.path().filename().string()] = slurp(entry.path());
    return covers;
}

// Runs the server program as a command until it ends and gives its exit status and its output. The
// data folder may belong to a service that is still running.
std::pair<int, std::string> backupTo(const fs::path& archive, const fs::path& dataDir)
{
    return runServerToEnd({"backup", archive.string(), "--data", dataDir.string()});
}

std::pair<int, std::string> restoreFrom(const fs::path& archive, const fs::path& dataDir)
{
    return runServerToEnd({"restore", archive.string(), "--data", dataDir.string()});
}

// A tar.gz of our own making: what another program, or a tampered backup, holds.
void writeTarGz(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The filter and the format have to be set before the archive is opened for writing.
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    REQUIRE(archive_write_open_filename(a, file.c_str()) == ARCHIVE_OK);
    for (const auto& [name, bytes] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // A tar header carries the size ahead of the data, so it is set before the header is
        // written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// The entries of a tar.gz, in order.
std::vector<std::pair<std::string, std::string>> readTarGz(const fs::path& file)
{
    std::vector<std::pair<std::string, std::string>> entries;
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_tar(a);
    REQUIRE(archive_read_open_filename(a, file.c_str(), 65536) == ARCHIVE_OK);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        // The buffer is sized from the entry's header, which the next call then fills with the
        // entry's data.
        std::string bytes(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
        archive_read_data(a, bytes.data(), bytes.size());
        entries.emplace_back(archive_entry_pathname(entry), bytes);
    }
    archive_read_free(a);
    return entries;
}

}  // namespace

// First backs up while a thread keeps adding categories and checks that the restored ones are an
// unbroken run. Then, with the writer stopped, it compares a second restore with the live library
// table by table and starts a service on it.
TEST_CASE("a_backup_taken_under_writes_restores_one_consistent_state_and_a_quiet_one_every_record_and_cover")
{
    ServerProcess live;
    const Api client(live);
    const std::string token = client.login(adminEmail, adminPassword);
    const fs::path work = makeTempDir("sb-backup-test");

    // Categories made one after another: a consistent snapshot holds the first n of them, no gaps.
    std::atomic<bool> writing{true};
    // Counts the confirmed categories and numbers the next one: the name uses made + 1, so a
    // refused request is tried again under the same number and leaves no gap of its own.
    std::atomic<int> made{0};
    std::thread writer([&] {
        while (writing) {
            const Reply r = client.post("/api/admin/categories", {{"name", "Load " + std::to_string(made + 1)}}, token);
            if (r.status == 201)
                ++made;
        }
    });
    // The backup starts with at least 20 categories confirmed, which is the lower bound checked on
    // the restored library.
    while (made < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto [status, output] = backupTo(work / "busy.tar.gz", live.dataDir());
    // Read once the backup has ended, so it bounds from above what the snapshot can hold.
    const int madeAfterBackup = made;
    writing = false;
    // Joined before the next REQUIRE: a failing one throws, and destroying a thread that is still
    // joinable would end the whole test program.
    writer.join();
    REQUIRE_MESSAGE(status == 0, output);
    CHECK(output.find("Backed up the library") != std::string::npos);
    // No permission bit may be set for group or others: a file mode of 0600 passes, 0640 does not.
    CHECK((fs::status(work / "busy.tar.gz").permissions() & (fs::perms::group_all | fs::perms::others_all))
        == fs::perms::none);

    const fs::path busyRestore = work / "busy-restored";
    const auto [restoreStatus, restoreOutput] = restoreFrom(work / "busy.tar.gz", busyRestore);
    REQUIRE_MESSAGE(restoreStatus == 0, restoreOutput);
    {
        const auto tables = dumpTables(busyRestore / "library.sqlite3");
        std::set<int> numbers;
        // The number starts five characters after the place where "Load " is found, and atoi stops
        // at the column separator. The set keeps a number once.
        for (const auto& row : tables.at("categories"))
            if (const auto at = row.find("Load "); at != std::string::npos)
                numbers.insert(std::atoi(row.c_str() + at + 5));
        REQUIRE_FALSE(numbers.empty());
        CHECK(*numbers.begin() == 1);
        // With distinct numbers starting at 1, the largest equals the count just when none is
        // missing: 1, 2, 4 has a largest of 4 but a count of 3.
        CHECK(*numbers.rbegin() == static_cast<int>(numbers.size()));  // no gap
        CHECK(static_cast<int>(numbers.size()) >= 20);
        // One more than counted is allowed, because a category may be stored before its reply
        // reaches the writer. With 25 counted, number 26 can already be in the snapshot.
        CHECK(static_cast<int>(numbers.size()) <= madeAfterBackup + 1);
    }

    // Quiet now: the restore must be the live library exactly.
    REQUIRE(backupTo(work / "quiet.tar.gz", live.dataDir()).first == 0);
    const fs::path restored = work / "restored";
    REQUIRE(restoreFrom(work / "quiet.tar.gz", restored).first == 0);
    const auto liveCovers = coversIn(live.dataDir());
    // Without this, two empty folders would pass the comparison that follows.
    CHECK(liveCovers.size() >= 1);
    CHECK(coversIn(restored) == liveCovers);
    const auto restoredTables = dumpTables(restored / "library.sqlite3");
    const auto liveTables = dumpTables(live.dataDir() / "library.sqlite3");
    // Equal table counts, together with the lookup of each live table in the restored dump, rule
    // out an extra table as well as a missing one.
    CHECK(restoredTables.size() == liveTables.size());
    for (const auto& [table, rows] : liveTables) {
        INFO("table " << table);
        CHECK(restoredTables.at(table) == rows);
    }

    // And a service runs on it: the same catalogue, the same covers.
    live.stop();
    // The second service is pointed at the restored folder, so the books and the sign-in below are
    // answered from the restored library.
    ServerProcess again(ServerOptions{.demo = false, .extraArgs = {"--data", restored.string()}});
    const Api restoredClient(again);
    const Reply books = restoredClient.get("/api/books");
    REQUIRE(books.status == 200);
    CHECK(!books.body["data"].empty());
    // Signing in with the old password shows that the account came through the restore in usable
    // form.
    CHECK(restoredClient.login(adminEmail, adminPassword).size() > 0);
    fs::remove_all(work);
}

// Builds bad archives, several of them from a good backup with one thing altered, and expects each
// to be refused with its own message and without a target folder being made.
TEST_CASE("damaged_or_foreign_files_and_a_folder_in_use_are_refused_and_nothing_is_written")
{
    ServerProcess live;
    const fs::path work = makeTempDir("sb-backup-refusals");
    const fs::path good = work / "good.tar.gz";
    REQUIRE(backupTo(good, live.dataDir()).first == 0);
    const std::string bytes = slurp(good);
    const auto entries = readTarGz(good);
    // The manifest comes first, so removing the last entry further down drops a listed file and
    // not the manifest.
    REQUIRE(entries.front().first == "manifest.json");

    auto tampered = entries;  // a cover's bytes changed, the manifest left alone
    for (auto& [name, content] : tampered)
        if (name.rfind("covers/", 0) == 0) {
            // XOR with a value other than zero surely changes the middle byte while the length
            // stays the same, so the checksum has to notice it.
            content[content.size() / 2] ^= 0x55;
            break;
        }
    auto smuggled = entries;  // an entry the manifest does not list, aimed outside the folder
    smuggled.emplace_back("../outside.txt", "gotcha");
    auto dropped = entries;  // a listed file missing
    dropped.pop_back();

    struct Case {
        const char* name;
        // A std::function, since some of the makers capture the altered entries and others capture
        // nothing.
        std::function<void(const fs::path&)> make;
        const char* message;
    };
    const std::vector<Case> cases{
        {"plain text", [](const fs::path& f) { spit(f, "this is not an archive\n"); }, "is not a Silverbrook backup"},
        {"someone else's archive",
            [](const fs::path& f) {
                writeTarGz(f, {{"manifest.json", R"({"format": "other"})"}, {"a.txt", "x"}});
            },
            "is not a Silverbrook backup"},
        {"an archive without a manifest",
            [](const fs::path& f) {
                writeTarGz(f, {{"notes.txt", "hello"}});
            },
            "is not a Silverbrook backup"},
        {"cut in half", [&](const fs::path& f) { spit(f, bytes.substr(0, bytes.size() / 2)); }, "is damaged"},
        {"a changed cover", [&](const fs::path& f) { writeTarGz(f, tampered); }, "does not match its checksum"},
        {"a smuggled entry", [&](const fs::path& f) { writeTarGz(f, smuggled); }, "which its manifest does not list"},
        {"a missing file", [&](const fs::path& f) { writeTarGz(f, dropped); }, "is missing"},
        {"a newer format",
            [](const fs::path& f) {
                writeTarGz(f, {{"manifest.json", R"({"format": "silverbrook-backup", "version": 99, "files": []})"}});
            },
            "newer version"},
    };
    for (const auto& c : cases) {
        INFO("case: " << c.name);
        const fs::path file = work / "bad.tar.gz";
        c.make(file);
        const fs::path target = work / "target";
        const auto [status, output] = restoreFrom(file, target);
        CHECK(status == 1);
        CHECK_MESSAGE(output.find(c.message) != std::string::npos, output);
        // The target must not exist at all: even an empty folder left behind fails. It also means
        // that the next case starts without one.
        CHECK_FALSE(fs::exists(target));
        // Taken from work/target, the name ../outside.txt would land here.
        CHECK_FALSE(fs::exists(work / "outside.txt"));
    }

    // A folder that holds a library is left as it is.
    const auto before = dumpTables(live.dataDir() / "library.sqlite3");
    // The archive is the good one, so the folder's contents are the reason left for refusing.
    const auto [status, output] = restoreFrom(good, live.dataDir());
    CHECK(status == 1);
    CHECK(output.find("is not empty") != std::string::npos);
    CHECK(dumpTables(live.dataDir() / "library.sqlite3") == before);
    fs::remove_all(work);
}

TEST_CASE("an_administrator_downloads_the_backup_and_a_reader_may_not")
{
    ServerProcess live;
    const Api client(live);
    const fs::path work = makeTempDir("sb-backup-download");
    // A signed-in reader gets 403, a request without a token 401.
    CHECK(client.get("/api/admin/backup", client.login(readerEmail, readerPassword)).status == 403);
    CHECK(client.get("/api/admin/backup").status == 401);
    const Reply reply = client.get("/api/admin/backup", client.login(adminEmail, adminPassword));
    REQUIRE(reply.status == 200);
    // Finding the text at position 0 means the header begins with it; the rest of the file name is
    // left open.
    CHECK(reply.header("Content-Disposition").find("attachment; filename=\"silverbrook-backup-") == 0);
    // The reply's raw bytes go to a file and through the restore command, so the download has to
    // be a complete backup.
    spit(work / "download.tar.gz", reply.raw);
    const auto [status, output] = restoreFrom(work / "download.tar.gz", work / "restored");
    CHECK_MESSAGE(status == 0, output);
    CHECK(coversIn(work / "restored") == coversIn(live.dataDir()));
    // Nothing of the download is left behind in the data folder.
    for (const auto& entry : fs::directory_iterator(live.dataDir()))
        CHECK(entry.path().filename().string().rfind(".download-", 0) != 0);
    fs::remove_all(work);
}
