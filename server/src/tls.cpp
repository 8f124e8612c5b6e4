#include "tls.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "small_file.h"

namespace sb {

namespace {

// Certificates and keys are a few KiB; anything far larger is not one.
constexpr std::size_t maxFileBytes = 1024 * 1024;

std::string readWhole(const std::filesystem::path& file, const std::string& what)
{
    try {
        return readSmallRegularFile(file, maxFileBytes);
    } catch (const SmallFileError& e) {
        throw std::runtime_error("cannot read the TLS " + what + " file " + file.string() + ": " + e.what());
    }
}

gnutls_datum_t datumOf(const std::string& text)
{
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), static_cast<unsigned>(text.size())};
}

std::string dateText(std::time_t when)
{
    char text[32];
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
}

// Imports the chain and returns a warning when its first certificate is out of date.
std::string checkCertificate(const std::string& pem, const std::filesystem::path& file)
{
    gnutls_x509_crt_t* chain = nullptr;
    unsigned count = 0;
    const gnutls_datum_t data = datumOf(pem);
    const int result = gnutls_x509_crt_list_import2(&chain, &count, &data, GNUTLS_X509_FMT_PEM, 0);
    if (result < 0 || count == 0) {
        throw std::runtime_error("the TLS certificate file " + file.string()
            + " holds no certificate in PEM form (\"-----BEGIN CERTIFICATE-----\"): " + gnutls_strerror(result));
    }
    const std::time_t now = std::time(nullptr);
    const std::time_t notAfter = gnutls_x509_crt_get_expiration_time(chain[0]);
    const std::time_t notBefore = gnutls_x509_crt_get_activation_time(chain[0]);
    for (unsigned i = 0; i < count; ++i)
        gnutls_x509_crt_deinit(chain[i]);
    gnutls_free(chain);
    if (notAfter != -1 && notAfter < now)
        return "the TLS certificate in " + file.string() + " expired on " + dateText(notAfter)
            + "; clients will refuse it until it is renewed";
    if (notBefore != -1 && notBefore > now)
        return "the TLS certificate in " + file.string() + " is valid only from " + dateText(notBefore);
    return {};
}

void checkKey(const std::string& pem, const std::filesystem::path& file)
{
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_privkey_init(&key);
    const gnutls_datum_t data = datumOf(pem);
    const int result = gnutls_x509_privkey_import2(key, &data, GNUTLS_X509_FMT_PEM, nullptr, 0);
    gnutls_x509_privkey_deinit(key);
    if (result == GNUTLS_E_DECRYPTION_FAILED)
        throw std::runtime_error("the TLS key file " + file.string()
            + " holds an encrypted key; the service needs it unencrypted (readable by the service alone)");
    if (result < 0)
        throw std::runtime_error("the TLS key file " + file.string()
            + " holds no private key in PEM form (\"-----BEGIN PRIVATE KEY-----\"): " + gnutls_strerror(result));
}

void checkPair(const TlsCredentials& credentials, const std::filesystem::path& certificateFile,
    const std::filesystem::path& keyFile)
{
    gnutls_certificate_credentials_t pair = nullptr;
    if (gnutls_certificate_allocate_credentials(&pair) < 0)
        throw std::runtime_error("cannot set up TLS");
    const gnutls_datum_t certificate = datumOf(credentials.certificatePem);
    const gnutls_datum_t key = datumOf(credentials.keyPem);
    const int result = gnutls_certificate_set_x509_key_mem2(pair, &certificate, &key, GNUTLS_X509_FMT_PEM, nullptr, 0);
    gnutls_certificate_free_credentials(pair);
    if (result == GNUTLS_E_CERTIFICATE_KEY_MISMATCH)
        throw std::runtime_error("the TLS key in " + keyFile.string() + " does not belong to the certificate in "
            + certificateFile.string());
    if (result < 0)
        throw std::runtime_error("cannot use the TLS certificate " + certificateFile.string() + " with the key "
            + keyFile.string() + ": " + gnutls_strerror(result));
}

}  // namespace

TlsCredentials loadTlsCredentials(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile)
{
    TlsCredentials credentials;
    credentials.certificatePem = readWhole(certificateFile, "certificate");
    credentials.keyPem = readWhole(keyFile, "key");
    credentials.warning = checkCertificate(credentials.certificatePem, certificateFile);
    checkKey(credentials.keyPem, keyFile);
    checkPair(credentials, certificateFile, keyFile);
    return credentials;
}

void checkTlsPriorities(const std::string& priorities)
{
    gnutls_priority_t parsed = nullptr;
    const char* stop = nullptr;
    const int result = gnutls_priority_init(&parsed, priorities.c_str(), &stop);
    if (result < 0)
        throw std::runtime_error("--tls-priorities: GnuTLS cannot use \"" + priorities + "\""
            + (stop && *stop ? " (it stops at \"" + std::string(stop) + "\")" : std::string()) + ": "
            + gnutls_strerror(result));
    gnutls_priority_deinit(parsed);
}

}  // namespace sb
