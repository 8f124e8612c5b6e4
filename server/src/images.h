// Cover pictures: the type of an upload judged by its bytes (never by its
// name or declared type) and storage under names the server makes up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

inline constexpr std::size_t maxCoverBytes = 5u * 1024u * 1024u;

// "png", "jpg" or "webp" for a picture of that kind, else nullopt.
std::optional<std::string> imageExtension(std::string_view bytes);

// Writes the picture into `folder` under a fresh random name and returns that
// name. The file appears whole or not at all.
std::string storeCover(const std::filesystem::path& folder, std::string_view bytes, const std::string& extension);
// Removes a stored cover; a name that is not a plain file name is ignored.
void removeCover(const std::filesystem::path& folder, const std::string& name);

}  // namespace sb
