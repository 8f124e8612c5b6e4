// Sends one finished message through an SMTP server (libcurl), for the notices.
#pragma once

#include <string>

namespace sb {

struct SmtpSettings {
    std::string url;  // smtp://host:port or smtps://host:port, with an optional user; empty: no SMTP
    std::string password;  // from the environment, never the command line
    std::string from = "no-reply@silverbrook.test";
};

// An empty text when the server took the message, else why not.
std::string sendBySmtp(const SmtpSettings& smtp, const std::string& to, const std::string& message);

// Whether the URL holds a password (user:password@host), which a command line
// would show to every user of the machine.
bool urlHoldsPassword(const std::string& url);

}  // namespace sb
