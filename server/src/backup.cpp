/*
 * Packs a library's database and covers into one gzip-compressed tar archive, and rebuilds a data
 * folder from such an archive. A backup gathers hard links to the covers and a SQLite snapshot in
 * a scratch folder, then writes a manifest of sizes and SHA-256 digests followed by the files it
 * lists. A restore depends on that order: it reads the manifest first, checks each later entry
 * against it while unpacking into a staging folder, and moves files into place only after
 * everything has passed. Failures travel as exceptions up to the command function, which turns
 * them into a message and an exit status.
 */
#include "backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "crypto.h"
#include "date_text.h"

namespace sb {

namespace fs = std::filesystem;

namespace {

// The entry names belong to the archive format: writer and reader share them, so changing one
// makes existing archives impossible to restore.
constexpr const char* manifestName = "manifest.json";
constexpr const char* databaseEntry = "library.sqlite3";
// Files are streamed through a buffer of this size, so a large database is never held in memory
// whole.
constexpr std::size_t chunk = 64 * 1024;

// A folder of our own that goes when this scope ends, whatever happened.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(fs::path where)
        : path(std::move(where))
    {
        std::error_code error;
        // One call makes the folder and its covers/ child, which backup and restore both fill.
        fs::create_directories(path / "covers", error);
        if (error)
            throw BackupError("cannot make a working folder " + path.string() + ": " + error.message());
        fs::permissions(path, fs::perms::owner_all, error);
    }
    ~ScratchFolder()
    {
        // The destructor may run while a BackupError is unwinding, when a second exception would
        // end the process, so a failed removal is dropped.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// Digest fed piece by piece. hex() finalises the state, so it is called once, after the last
// add().
class Sha256 {
public:
    Sha256() { crypto_hash_sha256_init(&m_state); }
    void add(const void* data, std::size_t size)
    {
        crypto_hash_sha256_update(&m_state, static_cast<const unsigned char*>(data), size);
    }
    std::string hex()
    {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_state, digest);
        // Two hex digits per byte and a closing zero: 32 * 2 + 1 = 65 characters, which gives the
        // 64-character text the manifest check expects.
        char text[crypto_hash_sha256_BYTES * 2 + 1];
        sodium_bin2hex(text, sizeof text, digest, sizeof digest);
        return text;
    }

private:
    crypto_hash_sha256_state m_state;
};

std::string fileSha256(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw BackupError("cannot read " + file.string());
    Sha256 hash;
    std::vector<char> buffer(chunk);
    // The last, short read sets the stream's fail state but still delivers bytes; the gcount()
    // test keeps them. A file of 100000 bytes gives 65536, then 34464, then 0, which ends the
    // loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        hash.add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    return hash.hex();
}

// Accepts only a plain file name. Restore applies this to names read from the archive and joins
// them to a path, so refusing separators and a leading dot keeps each cover directly inside
// covers/.
bool isCoverName(const std::string& name)
{
    return !name.empty() && name.size() <= 200 && name.front() != '.' && name.find_first_of("/\\") == std::string::npos
        && name != "..";
}

// Every finished cover now in the folder that is not in `into` yet. A hard link
// costs nothing and keeps the picture's bytes even if its book drops it meanwhile.
int gatherCovers(const fs::path& covers, const fs::path& into)
{
    int added = 0;
    std::error_code error;
    // With an error code, a covers folder that is not there gives an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(covers, error)) {
        const std::string name = entry.path().filename().string();
        // The test against `into` is what lets this run twice: the second pass takes only names
        // the first did not.
        if (!isCoverName(name) || !entry.is_regular_file(error) || fs::exists(into / name))
            continue;
        std::error_code linkError;
        fs::create_hard_link(entry.path(), into / name, linkError);
        // Hard links fail across file systems and on those without them; a copy then takes over
        // and resets linkError if it succeeds.
        if (linkError)
            fs::copy_file(entry.path(), into / name, linkError);
        // A cover deleted between the listing and the link is no error, since the library no
        // longer wants it. Only one that is still there but cannot be taken stops the backup.
        if (!linkError)
            ++added;
        else if (fs::exists(entry.path()))
            throw BackupError("cannot read the cover " + entry.path().string() + ": " + linkError.message());
    }
    return added;
}

// SQLite's online backup: one consistent state of the database, copied while
// other connections keep reading and writing (the live file is in WAL mode, so a
// reader holds no writer back).
void snapshotDatabase(const fs::path& live, const fs::path& copy)
{
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // SQLite usually hands out a handle even when opening fails, so both are closed on every path;
    // closing a null handle does nothing.
    const auto close = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
    };
    // The source is opened without the create flag, so a missing library is an error and not a
    // new, empty database.
    if (sqlite3_open_v2(live.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(source ? source : target);
        close();
        throw BackupError("cannot open the library " + live.string() + ": " + message);
    }
    sqlite3_busy_timeout(source, 10000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        const std::string message = sqlite3_errmsg(target);
        close();
        throw BackupError("cannot copy the library: " + message);
    }
    int rc = SQLITE_OK;
    // Bounds the retries below. When time runs out rc is still busy or locked, and the test for
    // SQLITE_DONE reports it as a failure.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // All pages in one step: a step that sees the source change between pages
    // would start again, and a busy library would never let it finish.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() > giveUp)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The backup object uses both connections, so it must be finished before they are closed.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errstr(rc);
        close();
        throw BackupError("cannot copy the library: " + message);
    }
    // The copy stands alone in one file, with no write-ahead log beside it.
    sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    close();
}

// Owns the libarchive handle. For each entry, header() comes first and then data() calls adding up
// to the size it announced, because tar stores the size ahead of the bytes.
struct ArchiveWriter {
    archive* a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
    void fail() const { throw BackupError(std::string("cannot write the backup: ") + archive_error_string(a)); }
    void header(const std::string& name, std::int64_t size)
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_size(entry, size);
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600);
        archive_entry_set_mtime(entry, std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()), 0);
        // The result is kept so that the entry is freed before fail() can throw.
        const int rc = archive_write_header(a, entry);
        archive_entry_free(entry);
        if (rc != ARCHIVE_OK)
            fail();
    }
    void data(const char* bytes, std::size_t size)
    {
        if (size && archive_write_data(a, bytes, size) < 0)
            fail();
    }
    void file(const std::string& name, const fs::path& from)
    {
        header(name, static_cast<std::int64_t>(fs::file_size(from)));
        std::ifstream in(from, std::ios::binary);
        std::vector<char> buffer(chunk);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            data(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // The loop ends the same way at end of file and on a read error; bad() tells the error
        // apart.
        if (in.bad())
            throw BackupError("cannot read " + from.string());
    }
};

}  // namespace

// Returns the finished archive's size and the number of covers packed. The live folder is only
// read, apart from the scratch folder made inside it.
BackupSummary writeBackup(const DataFolder& folder, const fs::path& archivePath)
{
    if (!fs::is_regular_file(folder.database()))
        throw BackupError("there is no library in " + folder.root.string() + " to back up");
    // Kept inside the data folder because hard links cannot cross file systems; the random suffix
    // keeps two backups running at once apart.
    ScratchFolder scratch(folder.root / (".backup-" + randomHex(8)));
    // Covers before and after the snapshot: a book saved meanwhile finds its
    // new cover in the second pass, a cover dropped meanwhile is kept by the first.
    gatherCovers(folder.covers(), scratch.path / "covers");
    snapshotDatabase(folder.database(), scratch.path / databaseEntry);
    gatherCovers(folder.covers(), scratch.path / "covers");

    std::vector<std::pair<std::string, fs::path>> files{{databaseEntry, scratch.path / databaseEntry}};
    std::vector<std::string> covers;
    for (const auto& entry : fs::directory_iterator(scratch.path / "covers"))
        covers.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting gives the entries and the manifest a repeatable
    // order.
    std::sort(covers.begin(), covers.end());
    for (const auto& name : covers)
        files.emplace_back("covers/" + name, scratch.path / "covers" / name);

    // Sizes and digests are taken from the gathered files, the same ones packed below, so later
    // changes to the live database cannot make the manifest disagree with the archive.
    nlohmann::json listed = nlohmann::json::array();
    for (const auto& [name, path] : files)
        listed.push_back({{"path", name}, {"size", fs::file_size(path)}, {"sha256", fileSha256(path)}});
    const std::string manifest = nlohmann::json{{"format", backupFormat}, {"version", backupFormatVersion},
                                     {"created_at", nowText()}, {"files", listed}}
                                     .dump(2)
        + "\n";

    // Written beside its place and renamed when whole, readable by the owner
    // alone: it holds every account's password hash.
    const fs::path partial = archivePath.string() + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw BackupError("cannot write " + partial.string() + ": " + std::strerror(errno));
    // The descriptor has no owning object, so each way out closes it. On a throw, `out` is
    // destroyed before the handler runs, so libarchive is done with the descriptor by then.
    try {
        ArchiveWriter out;
        if (archive_write_add_filter_gzip(out.a) != ARCHIVE_OK
            || archive_write_set_format_pax_restricted(out.a) != ARCHIVE_OK
            || archive_write_open_fd(out.a, fd) != ARCHIVE_OK)
            out.fail();
        // The manifest has to be the first entry: restore refuses an archive that begins with
        // anything else.
        out.header(manifestName, static_cast<std::int64_t>(manifest.size()));
        out.data(manifest.data(), manifest.size());
        for (const auto& [name, path] : files)
            out.file(name, path);
        // Closing writes out the remaining compressed data and the end of the archive, so a full
        // disk may show only here. The destructor would lose that error.
        if (archive_write_close(out.a) != ARCHIVE_OK)
            out.fail();
        // The bytes must reach the disk before the rename, or a crash could leave the final name
        // on an incomplete archive.
        if (::fsync(fd) != 0)
            throw BackupError("cannot write " + partial.string() + ": " + std::strerror(errno));
        ::close(fd);
    } catch (...) {
        ::close(fd);
        std::error_code error;
        fs::remove(partial, error);
        throw;
    }
    std::error_code error;
    // Both names are in one folder, so the rename replaces an older archive in a single step;
    // until then a failed backup leaves that one untouched.
    fs::rename(partial, archivePath, error);
    if (error) {
        fs::remove(partial, error);
        throw BackupError("cannot write " + archivePath.string() + ": " + error.message());
    }
    return {fs::file_size(archivePath), static_cast<int>(covers.size())};
}

namespace {

struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
    std::string error() const
    {
        // libarchive gives null when it has recorded no error, for instance when an entry is
        // merely shorter than expected, and a std::string cannot be built from null.
        const char* text = archive_error_string(a);
        return text ? text : "unreadable";
    }
};

// What the manifest promises about one file. `seen` is set when its entry turns up, which exposes
// both repeated and missing entries.
struct Listed {
    std::uintmax_t size = 0;
    std::string sha256;
    bool seen = false;
};

// Returns the promised files by archive path. A path that is listed twice, or is neither the
// database nor a plain cover name, refuses the whole archive, so callers can use the keys as
// relative paths.
std::map<std::string, Listed> readManifest(const std::string& text, const std::string& notOurs)
{
    // Parsing without exceptions turns malformed text into a discarded value, which the
    // is_object() test then rejects.
    const auto manifest = nlohmann::json::parse(text, nullptr, false);
    if (!manifest.is_object() || manifest.value("format", "") != backupFormat)
        throw BackupError(notOurs);
    if (!manifest.contains("version") || !manifest["version"].is_number_integer()
        || manifest["version"].get<int>() > backupFormatVersion)
        throw BackupError("this backup was made by a newer version of the service: restore it with that version");
    std::map<std::string, Listed> files;
    const auto& listed = manifest.value("files", nlohmann::json::array());
    for (const auto& file : listed.is_array() ? listed : nlohmann::json::array()) {
        const std::string path = file.is_object() ? file.value("path", "") : "";
        // "covers/" is 7 characters long, so "covers/12.jpg" is checked as "12.jpg".
        const bool known = path == databaseEntry || (path.rfind("covers/", 0) == 0 && isCoverName(path.substr(7)));
        if (!known || !file["size"].is_number_unsigned() || !file["sha256"].is_string()
            || file["sha256"].get<std::string>().size() != 64 || files.contains(path))
            throw BackupError("the backup's manifest is damaged (entry \"" + path + "\")");
        files[path] = {file["size"].get<std::uintmax_t>(), file["sha256"].get<std::string>()};
    }
    // A library may have no covers, but without its database there is nothing to restore.
    if (!files.contains(databaseEntry))
        throw BackupError("the backup's manifest names no library database");
    return files;
}

void checkDatabase(const fs::path& file, const std::string& damaged)
{
    sqlite3* db = nullptr;
    // Stays empty when the file cannot be opened or checked, and only "ok" passes, so each of
    // those failures is refused too.
    std::string verdict;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // quick_check answers a single row "ok" for a sound database and otherwise describes
        // problems, of which the first is reported.
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        // The query shows that the three tables exist. Empty tables pass as well, because a result
        // without rows still counts as success.
        if (verdict == "ok"
            && sqlite3_exec(db, "SELECT 1 FROM books, users, lends LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK)
            verdict = "it holds no library";
    }
    sqlite3_close_v2(db);
    if (verdict != "ok")
        throw BackupError(damaged + ": its database does not open cleanly (" + verdict + ")");
}

}  // namespace

// Needs a data folder that is missing or empty, so a restore never mixes with or overwrites an
// existing library.
BackupSummary restoreBackup(const fs::path& archivePath, const DataFolder& folder)
{
    const std::string named = archivePath.string();
    // Two kinds of refusal: this one until the manifest has been recognised, `damaged` once the
    // archive is known to be a backup whose content fails a check.
    const std::string notOurs = named + " is not a Silverbrook backup";
    const std::string damaged = named + " is damaged; nothing was restored";

    std::error_code error;
    if (fs::exists(folder.root, error)) {
        if (!fs::is_directory(folder.root, error))
            throw BackupError(folder.root.string() + " is not a folder");
        if (!fs::is_empty(folder.root, error))
            throw BackupError("the data folder " + folder.root.string()
                + " is not empty: restore into an empty folder (move the current library aside first)");
    }
    if (!fs::is_regular_file(archivePath, error))
        throw BackupError("cannot read " + named + ": there is no such file");

    ArchiveReader in;
    archive_read_support_filter_all(in.a);
    archive_read_support_format_tar(in.a);
    if (archive_read_open_filename(in.a, archivePath.c_str(), chunk) != ARCHIVE_OK)
        throw BackupError(notOurs + " (" + in.error() + ")");
    archive_entry* entry = nullptr;
    // The size is limited to 16 MiB before it is used to allocate the buffer for the manifest.
    if (archive_read_next_header(in.a, &entry) != ARCHIVE_OK
        || archive_entry_pathname(entry) != std::string(manifestName) || archive_entry_size(entry) > 16 * 1024 * 1024)
        throw BackupError(notOurs + " (it does not begin with a Silverbrook manifest)");
    std::string manifestText(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
    if (archive_read_data(in.a, manifestText.data(), manifestText.size())
        != static_cast<la_ssize_t>(manifestText.size()))
        throw BackupError(damaged + " (" + in.error() + ")");
    auto files = readManifest(manifestText, notOurs + " (its manifest is not one this service writes)");

    // Noted before the folder is made, so that a failed restore removes only a folder it created
    // itself.
    const bool madeRoot = !fs::exists(folder.root, error);
    fs::create_directories(folder.root, error);
    if (error)
        throw BackupError("cannot make the data folder " + folder.root.string() + ": " + error.message());
    struct DropMadeRoot {
        const fs::path& root;
        bool active;
        ~DropMadeRoot()
        {
            std::error_code ignored;
            if (active)
                fs::remove(root, ignored);  // only if still empty
        }
    } dropRoot{folder.root, madeRoot};
    // Declared after dropRoot and so destroyed before it: the staging folder is gone when dropRoot
    // tries to remove the root, which works only on an empty folder. Staging inside the root also
    // lets the final moves be plain renames.
    ScratchFolder staging(folder.root / (".restore-" + randomHex(8)));

    int covers = 0;
    std::vector<char> buffer(chunk);
    for (;;) {
        const int rc = archive_read_next_header(in.a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc != ARCHIVE_OK)
            throw BackupError(damaged + " (" + in.error() + ")");
        const std::string name = archive_entry_pathname(entry);
        const auto listed = files.find(name);
        // An entry must be listed, be a regular file and come only once; a link or folder under a
        // listed name is refused as well.
        if (listed == files.end() || listed->second.seen || archive_entry_filetype(entry) != AE_IFREG)
            throw BackupError(damaged + " (it holds \"" + name + "\", which its manifest does not list)");
        listed->second.seen = true;
        // The name equals a manifest key, and readManifest lets through only the database name and
        // plain names under covers/, so the target lies inside the staging folder.
        const fs::path target = staging.path / name;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        Sha256 hash;
        std::uintmax_t size = 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(in.a, buffer.data(), buffer.size());
            if (got < 0)
                throw BackupError(damaged + " (" + in.error() + ")");
            if (got == 0)
                break;
            size += static_cast<std::uintmax_t>(got);
            // Stops before writing more than was promised. If 10 bytes are listed and 500 arrive,
            // size becomes 500, nothing is written, and the comparison after the loop refuses the
            // entry.
            if (size > listed->second.size)
                break;
            hash.add(buffer.data(), static_cast<std::size_t>(got));
            out.write(buffer.data(), got);
        }
        // Closing flushes the stream, so the test that follows also catches a write that failed
        // only at the end.
        out.close();
        if (!out)
            throw BackupError("cannot write " + target.string() + " (is the disk full?); nothing was restored");
        if (size != listed->second.size || hash.hex() != listed->second.sha256)
            throw BackupError(damaged + " (\"" + name + "\" does not match its checksum)");
        // The comparison counts as 0 or 1, so the database and three covers give 3.
        covers += name != databaseEntry;
    }
    // The loop above only proves that what arrived was listed; this proves that everything listed
    // arrived.
    for (const auto& [name, file] : files)
        if (!file.seen)
            throw BackupError(damaged + " (\"" + name + "\" is missing)");
    // Matching checksums show that the file is the one packed, not that it is a usable library, so
    // it is opened as well.
    checkDatabase(staging.path / databaseEntry, damaged);

    // Everything is checked: move it into place.
    DataFolder into{folder.root};
    fs::create_directories(into.covers(), error);
    // The moves share one error: after the first failure the remaining ones are skipped, which
    // keeps that error for the report below.
    if (!error)
        fs::rename(staging.path / databaseEntry, into.database(), error);
    for (const auto& entryFile : fs::directory_iterator(staging.path / "covers"))
        if (!error)
            fs::rename(entryFile.path(), into.covers() / entryFile.path().filename(), error);
    if (error)
        throw BackupError("cannot move the restored library into " + folder.root.string() + ": " + error.message());
    fs::permissions(folder.root, fs::perms::owner_all, error);
    // From here the restore has succeeded and the folder must stay.
    dropRoot.active = false;
    return {fs::file_size(archivePath), covers};
}

// Returns 0 when done, 1 when the backup or restore failed and 2 when the command does not apply
// to this library; success is told on `out`, the rest on `err`.
int runBackupCommand(const Options& options, const DataFolder& folder, std::ostream& out, std::ostream& err)
{
    const bool backup = options.command == Options::Command::Backup;
    const char* command = backup ? "backup" : "restore";
    // Checked before any file is touched, because the code here copies only a SQLite database
    // file.
    if (!options.database.empty()) {
        err << "silverbrook-server " << command
            << ": a library in PostgreSQL is backed up and restored with pg_dump and pg_restore, which take "
               "its covers too (see the README)\n";
        return 2;
    }
    try {
        if (backup) {
            const auto done = writeBackup(folder, options.archive);
            out << "Backed up the library in " << folder.root.string() << " (" << done.covers << " covers) to "
                << options.archive.string() << " (" << done.bytes << " bytes).\n";
        } else {
            const auto done = restoreBackup(options.archive, folder);
            out << "Restored the library (" << done.covers << " covers) from " << options.archive.string() << " into "
                << folder.root.string() << ".\n";
        }
        return 0;
    } catch (const BackupError& e) {
        err << "silverbrook-server " << command << ": " << e.what() << "\n";
        // File system calls made without an error code, such as file_size, throw their own type;
        // the next handler gives them the same message form and status.
        return 1;
    } catch (const fs::filesystem_error& e) {
        err << "silverbrook-server " << command << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace sb
