// The certificate and key the service serves HTTPS with, read and checked at
// start-up so that a wrong file stops the service before it listens.
#pragma once

#include <filesystem>
#include <string>

namespace sb {

struct TlsCredentials {
    std::string certificatePem;  // the server's certificate, then any intermediates
    std::string keyPem;  // never printed or logged
    std::string warning;  // e.g. the certificate has expired; empty when all is well
};

// Reads both files and checks that they hold a certificate chain and the
// unencrypted private key that belongs to it. Throws std::runtime_error with a
// message that names the file at fault (never its content).
TlsCredentials loadTlsCredentials(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);

// Throws std::runtime_error when GnuTLS cannot read the priority string (the
// message points at the part it stopped at).
void checkTlsPriorities(const std::string& priorities);

}  // namespace sb
