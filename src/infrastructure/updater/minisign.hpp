#pragma once
// Checking update packages against a minisign public key (Ed25519, through
// libsodium).
//
// A public-key file is an "untrusted comment:" line and a Base64 line of
// "Ed", the 8-byte key id and the 32-byte key. A signature file is an
// "untrusted comment:" line, a Base64 line of the algorithm ("Ed": the
// signature covers the file itself; "ED": it covers the file's BLAKE2b-512
// hash), the key id and the 64-byte signature, then a "trusted comment:" line
// and the Base64 global signature, which covers the signature followed by the
// trusted comment's text. A package passes only when the key ids match and
// both signatures verify: the trusted comment cannot be swapped either.
//
// Only the pre-hashed form is accepted. A legacy signature could be checked
// only with the whole package in memory (up to a gigabyte, while a game and a
// capture run), and the global signature does not cover the algorithm bytes:
// a feed could turn a real release's "ED" into "Ed" and make the program
// fetch and hold a package that can never verify. The form is refused from
// the signature alone, before any byte of the package is fetched.
//
// The settings and the update manifest carry both files in Base64 form (the
// Base64 of the whole file text).

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::updater {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED"
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// From the Base64 form of the file, or from the file's text itself.
std::expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text);
std::expected<MinisignSignature, std::string> parse_signature(std::string_view text);

// Verifies the key id and the global signature: the trusted comment is then
// the signer's own, before any byte of the file is known.
std::expected<void, std::string> verify_trusted_comment(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature);

// Refuses a signature in the legacy form, with a text that says so.
std::expected<void, std::string> require_prehashed(const MinisignSignature& signature);

// The BLAKE2b-512 hash of a file's content: what a pre-hashed signature
// signs, and what the install record keeps of the package it installed.
using ContentHash = std::array<std::uint8_t, 64>;
// Read through `fd` from the first byte (its offset is left alone), 64 KiB
// at a time.
std::expected<ContentHash, std::string> hash_content(int fd);
std::expected<ContentHash, std::string> hash_file(const std::filesystem::path& file);
// 128 lower-case hex digits.
std::string hash_text(const ContentHash& hash);

// Verifies a content's hash against the signature, the key id and the
// trusted comment; the text says why it did not verify.
std::expected<void, std::string> verify_hash(const MinisignPublicKey& key, const MinisignSignature& signature,
                                             const ContentHash& hash);

// The key id as minisign shows it (16 upper-case hex digits, little-endian).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

} // namespace quorvane::infrastructure::updater
