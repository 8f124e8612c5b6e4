// The service's own view of an HTTP exchange. Handlers see only these types,
// never the HTTP library underneath, so the transport can change without them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sb {

// One part of a multipart/form-data body: a text field or an uploaded file.
struct FormPart {
    std::string content;
    std::string fileName;
    std::string contentType;
};

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::multimap<std::string, std::string> query;  // a bare key ("?page") has the empty value
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;  // the raw body, unless it was multipart
    bool multipart = false;
    std::multimap<std::string, FormPart> parts;  // in the order sent, for multipart bodies
    std::vector<std::string> captures;  // the route pattern's groups, [0] the whole path
    std::string clientAddress;  // the peer's IP address as text

    // The header's value (name in any case), or the empty text.
    std::string header(const std::string& name) const;
    bool hasQuery(const std::string& key) const { return query.contains(key); }
    std::string queryValue(const std::string& key) const;
    // The first part of that name, or nullptr.
    const FormPart* part(const std::string& name) const;
};

// A reply body sent from an open file as the peer takes it, so that a reply
// larger than anything a request should hold in memory (a backup) costs none.
// The file is closed with the last copy of the reply unless the sender took it.
class FileBody {
public:
    FileBody(int fd, std::uint64_t size)
        : m_fd(fd)
        , m_size(size)
    {
    }
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;
    ~FileBody();
    int fd() const { return m_fd; }
    std::uint64_t size() const { return m_size; }
    // The sender owns the descriptor from now on.
    void handOver() { m_fd = -1; }

private:
    int m_fd;
    std::uint64_t m_size;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::shared_ptr<FileBody> fileBody;  // sent instead of `body` when set
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

}  // namespace sb
