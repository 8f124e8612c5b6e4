/*
 * Reads a whole file into memory after checking, on the open descriptor, that it is a regular file
 * within the size limit. Each failure leaves as a SmallFileError, and the descriptor is closed on
 * every path once it has been opened.
 */
#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sb {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Closes the descriptor when the scope ends, also by a throw. It is made only after open has
// succeeded, so it never holds -1.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

std::string readSmallRegularFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw SmallFileError(std::strerror(errno));
    const Descriptor guard{fd};
    struct stat status { };
    // Asking the descriptor rather than the path means that the file checked is the very one read
    // below.
    if (::fstat(fd, &status) != 0)
        throw SmallFileError(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw SmallFileError(std::string("it is ") + kindOf(status.st_mode) + ", not a regular file");
    if (static_cast<std::size_t>(status.st_size) > maxBytes)
        throw SmallFileError("the file is too large (more than " + std::to_string(maxBytes) + " bytes)");
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            throw SmallFileError(std::strerror(errno));
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
        // The size seen by fstat may be out of date if the file grows meanwhile, so the limit is
        // checked again on the bytes really read; exactly maxBytes still passes.
        if (content.size() > maxBytes)
            throw SmallFileError("the file is too large (more than " + std::to_string(maxBytes) + " bytes)");
    }
    return content;
}

}  // namespace sb
