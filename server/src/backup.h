// The whole library in one file and back: the SQLite database as one consistent
// snapshot (taken while the service keeps serving) and the covers beside it, in
// a tar.gz archive whose first entry, manifest.json, names every other entry with
// its size and SHA-256. A restore reads and checks the whole archive before it
// moves anything into the data folder.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "options.h"
#include "server_state.h"

namespace sb {

// What a person reads when a backup or restore cannot be done; nothing was changed.
struct BackupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The manifest's "format": an archive without it is not one of ours.
inline constexpr const char* backupFormat = "silverbrook-backup";
inline constexpr int backupFormatVersion = 1;

struct BackupSummary {
    std::uintmax_t bytes = 0;  // the archive's size
    int covers = 0;
};

// Writes the archive to `archive` (through a file beside it, renamed when whole).
BackupSummary writeBackup(const DataFolder& folder, const std::filesystem::path& archive);
// Unpacks a checked archive into `folder`, which must be empty or absent.
BackupSummary restoreBackup(const std::filesystem::path& archive, const DataFolder& folder);

// `silverbrook-server backup FILE` / `restore FILE`: the exit status, messages on out/err.
int runBackupCommand(const Options& options, const DataFolder& folder, std::ostream& out, std::ostream& err);

}  // namespace sb
