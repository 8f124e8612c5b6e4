// Reading the small files the service is given by name at start-up (the TLS
// certificate and key, an administrator's password file): only a regular file
// is read, and opening it never blocks, so a FIFO or a device named by mistake
// is refused at once instead of holding the start-up (and its stop signals)
// for as long as nobody writes to it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace sb {

// Why the file cannot be read, fit to follow "cannot read FILE: ".
struct SmallFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole content; throws SmallFileError when the file cannot be opened, is
// not a regular file, or holds more than `maxBytes`.
std::string readSmallRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace sb
