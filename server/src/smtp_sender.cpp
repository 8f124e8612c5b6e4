/*
 * Hands one message to an SMTP server through libcurl, which pulls the text piece by piece from a
 * callback, and reports failure as text rather than by throwing. A separate check tells whether a
 * URL carries a password.
 */
#include "smtp_sender.h"

#include <curl/curl.h>

#include <cstring>

namespace sb {

namespace {

// Refers to the caller's message without copying it, so the message must outlive the transfer.
struct Upload {
    const std::string& text;
    std::size_t sent = 0;
};

// libcurl calls this until it returns 0, the end of the message. With 1000 bytes to send and room
// for 600, the calls return 600, 400 and 0.
std::size_t readMessage(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->text.size() - upload->sent);
    std::memcpy(buffer, upload->text.data() + upload->sent, n);
    upload->sent += n;
    return n;
}

}  // namespace

bool urlHoldsPassword(const std::string& url)
{
    const auto scheme = url.find("://");
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const auto at = url.find('@', from);
    const auto slash = url.find('/', from);
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return false;
    return url.find(':', from) < at;
}

std::string sendBySmtp(const SmtpSettings& smtp, const std::string& to, const std::string& message)
{
    // Runs once per process, at the first message; a failed start is remembered and not tried
    // again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    CURL* curl = ready ? curl_easy_init() : nullptr;
    if (!curl)
        return "cannot start the mail client";
    Upload upload{message};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    const std::string from = "<" + smtp.from + ">";
    curl_easy_setopt(curl, CURLOPT_URL, smtp.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    if (!smtp.password.empty()) {
        curl_easy_setopt(curl, CURLOPT_PASSWORD, smtp.password.c_str());
        // A password goes over TLS only.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(curl);
    // libcurl keeps only a pointer to the recipient list, so it may be freed only after the
    // transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK)
        return {};
    // The error buffer can stay empty on failure; the general text for the code then stands in.
    return *error ? std::string(error) : std::string(curl_easy_strerror(result));
}

}  // namespace sb
