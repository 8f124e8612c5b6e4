// Outgoing mail: each message is written as a file into the data folder's
// outbox, where an operator (or a test) picks it up. Notices also go out
// through SMTP when the service has a server for it (smtp_sender.h).
#pragma once

#include <filesystem>
#include <string>

namespace sb {

// The whole message: headers and the plain-text body.
std::string mailText(const std::string& to, const std::string& subject, const std::string& body);

// Writes one message readable only by the server's own user; returns its path.
std::filesystem::path writeMail(
    const std::filesystem::path& outbox, const std::string& to, const std::string& subject, const std::string& body);

}  // namespace sb
