// Outgoing mail. The service sends nothing over the network: each message is
// written as a file into the data folder's outbox, where an operator (or a
// test) picks it up.
#pragma once

#include <filesystem>
#include <string>

namespace sb {

// Writes one message readable only by the server's own user; returns its path.
std::filesystem::path writeMail(
    const std::filesystem::path& outbox, const std::string& to, const std::string& subject, const std::string& body);

}  // namespace sb
