/*
 * Wraps libsodium for password hashes, random secrets and SHA-256 digests. initCrypto() has to
 * come first: it starts the library and builds the dummy hash. spendVerificationEffort() checks a
 * secret against that hash, so its cost is that of a real verification with the same limits.
 */
#include "crypto.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace sb {

namespace {
// OWASP's Argon2id minimum (t=2, m=19 MiB): a sign-in costs tens of
// milliseconds and bounded memory even when many arrive at once.
constexpr unsigned long long opsLimit = 2;
constexpr std::size_t memLimit = 19u * 1024u * 1024u;

const std::string& dummyHash()
{
    // Built once, on the first call. initCrypto() makes that call at start, so no sign-in pays for
    // the extra hashing.
    static const std::string hash = hashSecret("silverbrook-timing-equaliser");
    return hash;
}
}  // namespace

void initCrypto()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    (void)dummyHash();
}

std::string hashSecret(std::string_view secret)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), opsLimit, memLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifySecret(std::string_view hash, std::string_view secret)
{
    // libsodium wants a C string, and a string_view need not end in a zero byte.
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), secret.data(), secret.size()) == 0;
}

void spendVerificationEffort(std::string_view secret)
{
    (void)verifySecret(dummyHash(), secret);
}

std::string randomToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The length includes the closing zero: 32 bytes give 43 characters and a buffer of 44.
    char out[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

std::string randomHex(std::size_t count)
{
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), count);
    // sodium_bin2hex also writes a closing zero: 4 bytes need 9 characters, and pop_back() leaves
    // 8.
    std::string out(count * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), count);
    out.pop_back();
    return out;
}

std::string randomDigits(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

std::string sha256Hex(std::string_view data)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char out[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(out, sizeof out, digest, sizeof digest);
    return out;
}

}  // namespace sb
