/*
 * Builds a plain-text mail with its headers and stores it as one new file in the outbox folder.
 * writeMail gets the text from mailText and either returns the path of a completely written file
 * or throws, after removing what a failed write left behind.
 */
#include "outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "crypto.h"
#include "database.h"
#include "date_text.h"

namespace sb {

std::string mailText(const std::string& to, const std::string& subject, const std::string& body)
{
    // Headers come from our own texts and a validated address; strip line breaks anyway
    // so that no value can add a header.
    auto oneLine = [](std::string text) {
        // Each break becomes one space, so "a\r\nb" ends up with two spaces between the letters.
        // The body does not pass through here and keeps its lines.
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        return text;
    };
    return "From: Silverbrook Library <no-reply@silverbrook.test>\r\nTo: " + oneLine(to) + "\r\nSubject: "
        + oneLine(subject) + "\r\nDate: " + nowText() + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

std::filesystem::path writeMail(
    const std::filesystem::path& outbox, const std::string& to, const std::string& subject, const std::string& body)
{
    std::string stamp = nowText();
    for (char& c : stamp)
        if (c == ':')
            c = '-';
    const auto file = outbox / (stamp + "-" + randomHex(4) + ".eml");
    const std::string message = mailText(to, subject, body);
    // O_EXCL refuses a name already taken, so a clash of stamp and random part fails instead of
    // overwriting an earlier message.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (outOfRoom())
            throw StorageFull("no room for mail in " + outbox.string());
        throw std::runtime_error("cannot write mail into " + outbox.string());
    }
    const bool ok = ::write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    // Settled before close and unlink, since either may change errno.
    const bool full = !ok && outOfRoom();
    ::close(fd);
    if (!ok) {
        ::unlink(file.c_str());
        if (full)
            throw StorageFull("no room for mail in " + outbox.string());
        throw std::runtime_error("cannot write mail into " + outbox.string());
    }
    return file;
}

}  // namespace sb
