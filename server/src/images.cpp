/*
 * Tells PNG, JPEG and WebP apart by their leading bytes and keeps covers as files in a folder the
 * caller names. A cover is written under a dot name first and renamed once complete, and removal
 * refuses dot names.
 */
#include "images.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "database.h"

#include "crypto.h"

namespace sb {

std::optional<std::string> imageExtension(std::string_view b)
{
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return "jpg";
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP")
        return "webp";
    return std::nullopt;
}

std::string storeCover(const std::filesystem::path& folder, std::string_view bytes, const std::string& extension)
{
    const std::string name = randomHex(16) + "." + extension;
    const auto temporary = folder / ("." + name + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing here flushes the last bytes, so a full disk shows in the stream's state before
        // the rename; the destructor would hide that failure.
        out.close();
        if (!out) {
            const bool full = outOfRoom();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            if (full)
                throw StorageFull("no room for a cover in " + folder.string());
            throw std::runtime_error("cannot write a cover into " + folder.string());
        }
    }
    std::filesystem::rename(temporary, folder / name);
    return name;
}

void removeCover(const std::filesystem::path& folder, const std::string& name)
{
    // An empty name would make the path the folder itself, and a slash could lead out of it.
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '.')
        return;
    std::error_code ignored;
    std::filesystem::remove(folder / name, ignored);
}

}  // namespace sb
