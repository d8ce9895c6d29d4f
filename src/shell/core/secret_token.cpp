/*
 * Makes tokens by writing 16 bytes from OpenSSL's random generator as hex, and compares a
 * presented token with the expected one.
 */
#include "shell/core/secret_token.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace quorvane::shell {

std::string random_hex_token() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for a token");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High half first: 0x3f becomes "3", then "f".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

bool token_equals(std::string_view given, std::string_view secret) {
    // The sizes must match first, because CRYPTO_memcmp reads secret.size() bytes from both sides.
    return given.size() == secret.size() && CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

} // namespace quorvane::shell
