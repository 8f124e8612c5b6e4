// Password hashing (Argon2id), random secrets and digests, all from libsodium.
#pragma once

#include <string>
#include <string_view>

namespace sb {

// Must run once before any other function here.
void initCrypto();

// Argon2id hash in the self-describing text form ("$argon2id$v=19$...").
std::string hashSecret(std::string_view secret);
bool verifySecret(std::string_view hash, std::string_view secret);
// Spends the same effort as a failed verification, so that an unknown account
// answers in about the time of a known one.
void spendVerificationEffort(std::string_view secret);

std::string randomToken();  // 256 random bits, URL-safe base64
std::string randomHex(std::size_t bytes);
std::string randomDigits(int count);  // uniformly random decimal digits
std::string sha256Hex(std::string_view data);

}  // namespace sb
