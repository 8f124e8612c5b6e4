// The whole library as a download for a signed-in administrator: the archive
// `silverbrook-server backup` writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "backup.h"
#include "crypto.h"
#include "date_text.h"
#include "routes.h"

namespace sb {

void addBackupRoutes(Router& router)
{
    router.get("/api/admin/backup", Access::Admin, [](RequestContext& ctx) {
        if (ctx.state.covers.transactional())
            throw ApiError(
                409, "A library in PostgreSQL is backed up with pg_dump on the database server, covers included.");
        const std::filesystem::path file = ctx.state.data.root / (".download-" + randomHex(8) + ".tar.gz");
        struct Remove {
            const std::filesystem::path& file;
            ~Remove()
            {
                std::error_code ignored;
                std::filesystem::remove(file, ignored);
            }
        } remove{file};
        try {
            writeBackup(ctx.state.data, file);
        } catch (const BackupError& e) {
            throw ApiError(500, std::string("The backup could not be made: ") + e.what());
        }
        // Sent from the file as the peer takes it: an archive of every cover can be far
        // larger than a reply should hold in memory. The name goes when this handler
        // ends; the open descriptor keeps the archive until it has been sent.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info { };
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw ApiError(500, "The backup was made but could not be read back for sending.");
        }
        ctx.res.status = 200;
        ctx.res.contentType = "application/gzip";
        ctx.res.fileBody = std::make_shared<FileBody>(fd, static_cast<std::uint64_t>(info.st_size));
        const std::string day = nowText().substr(0, 10);
        ctx.res.headers.emplace_back(
            "Content-Disposition", "attachment; filename=\"silverbrook-backup-" + day + ".tar.gz\"");
    });
}

}  // namespace sb
