// The whole library as a download for a signed-in administrator: the archive
// `silverbrook-server backup` writes.
#include <fstream>
#include <iterator>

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
        std::ifstream in(file, std::ios::binary);
        ctx.res.status = 200;
        ctx.res.contentType = "application/gzip";
        ctx.res.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string day = nowText().substr(0, 10);
        ctx.res.headers.emplace_back(
            "Content-Disposition", "attachment; filename=\"silverbrook-backup-" + day + ".tar.gz\"");
    });
}

}  // namespace sb
