/*
 * Turns minisign's text files into fixed-size arrays and checks them with libsodium, giving each
 * refusal as a text. Both parsers split their input with file_lines and test line count, prefixes
 * and decoded lengths before they copy bytes out, so the verifying functions work on complete
 * arrays. The check has two halves: the trusted comment needs only the key and the signature,
 * while verify_hash also needs the content's hash and repeats the first half itself. Apart from
 * libsodium's one-time start, calls share no state.
 */
#include "infrastructure/updater/minisign.hpp"

#include "base/files.hpp"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace quorvane::infrastructure::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// Ends with the space, unlike kUntrusted: parse_signature cuts the comment by this length, and a
// space left in front would become part of the text that is verified.
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init gives 0 on the first start, 1 when already started and -1 on failure. The static
// keeps the first result for the whole run, a failure too, and its initialisation is thread-safe.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t len = 0;
    // With no ignore set and no end pointer, a stray character or anything after the padding fails
    // the whole decoding. An empty text decodes to an empty string, not to nullopt, so callers
    // must still test the length.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

// The file's lines, "\r\n" or "\n" ended; the text may be the file itself or
// its Base64 form.
std::vector<std::string> file_lines(std::string_view text) {
    std::string file(text);
    // Without the prefix the text is taken as Base64 of the file; blanks and line ends are dropped
    // first so that wrapped Base64 decodes. A failed decoding leaves no lines, which the parsers'
    // line count then refuses.
    if (text.rfind(kUntrusted, 0) != 0) {
        std::string compact;
        for (char c : text)
            if (c != '\n' && c != '\r' && c != ' ') compact.push_back(c);
        auto decoded = base64_decode(compact);
        file = decoded ? *decoded : std::string();
    }
    // Blank lines inside the file are kept, since the parsers read lines by position; only those
    // at the end go. "a\r\nb\n\n" gives "a" and "b".
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < file.size()) {
        auto nl = file.find('\n', pos);
        if (nl == std::string::npos) nl = file.size();
        std::string line = file.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = nl + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Reads exactly N bytes and checks nothing: `bytes` must hold at least N, so callers test the
// decoded size first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

} // namespace

// Walks from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 give
// "0807060504030201".
std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 7; i >= 0; --i) {
        out += kHex[id[i] >> 4];
        out += kHex[id[i] & 0xF];
    }
    return out;
}

std::expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text) {
    const auto lines = file_lines(text);
    if (lines.size() != 2 || lines[0].rfind(kUntrusted, 0) != 0)
        return std::unexpected(std::string("the public key is not a minisign public-key file"));
    auto key = base64_decode(lines[1]);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, hence the offsets 2 and 10 below.
    if (!key || key->size() != 42 || key->compare(0, 2, "Ed") != 0)
        return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
    MinisignPublicKey out;
    copy_into(out.key_id, std::string_view(*key).substr(2, 8));
    copy_into(out.key, std::string_view(*key).substr(10, 32));
    return out;
}

std::expected<MinisignSignature, std::string> parse_signature(std::string_view text) {
    const auto lines = file_lines(text);
    if (lines.size() != 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
        return std::unexpected(std::string("the signature is not a minisign signature file"));
    auto sig = base64_decode(lines[1]);
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
    if (!sig || sig->size() != 74) return std::unexpected(std::string("the signature line is malformed"));
    MinisignSignature out;
    const std::string_view alg = std::string_view(*sig).substr(0, 2);
    // "Ed" is well formed and parses with prehashed left false; require_prehashed refuses it later
    // with a text of its own.
    if (alg == "ED")
        out.prehashed = true;
    else if (alg != "Ed")
        return std::unexpected("unsupported signature algorithm: " + std::string(alg));
    copy_into(out.key_id, std::string_view(*sig).substr(2, 8));
    copy_into(out.signature, std::string_view(*sig).substr(10, 64));
    out.trusted_comment = lines[2].substr(kTrusted.size());
    auto global = base64_decode(lines[3]);
    if (!global || global->size() != 64)
        return std::unexpected(std::string("the trusted comment's signature is malformed"));
    copy_into(out.global_signature, *global);
    return out;
}

std::expected<void, std::string> verify_trusted_comment(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature) {
    if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
    if (signature.key_id != key.key_id)
        return std::unexpected("the package is signed with key " + key_id_text(signature.key_id) + ", not with " +
                               key_id_text(key.key_id));
    // The signed message is the 64 raw signature bytes followed directly by the comment: another
    // order or a separator would make every genuine signature fail.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                    key.key.data()) != 0)
        return std::unexpected(std::string("the signature's trusted comment does not verify"));
    return {};
}

std::expected<void, std::string> require_prehashed(const MinisignSignature& signature) {
    if (signature.prehashed) return {};
    return std::unexpected(std::string(
        "the package's signature is in minisign's legacy form (\"Ed\", over the whole file): only the pre-hashed "
        "form (\"ED\") is accepted"));
}

std::expected<ContentHash, std::string> hash_content(int fd) {
    if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
    crypto_generichash_state state;
    // The digest length is part of BLAKE2b's parameters, so the length given here must equal the
    // 64 bytes asked of the final call; a shorter digest is not a prefix of a longer one.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<unsigned char> buffer(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        // `at` has not moved, so an interrupted read is simply repeated. A short read is no end
        // either: only 0 bytes ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(std::string("cannot read the package: ") + std::strerror(errno));
        if (n == 0) break;
        crypto_generichash_update(&state, buffer.data(), static_cast<unsigned long long>(n));
        at += n;
    }
    ContentHash hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

std::expected<ContentHash, std::string> hash_file(const std::filesystem::path& file) {
    const base::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected("cannot read " + file.string() + ": " + std::strerror(errno));
    return hash_content(fd.get());
}

std::string hash_text(const ContentHash& hash) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : hash) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::expected<void, std::string> verify_hash(const MinisignPublicKey& key, const MinisignSignature& signature,
                                             const ContentHash& hash) {
    if (auto form = require_prehashed(signature); !form) return form;
    // The key id and the trusted comment first: a signature of another key
    // says so rather than "does not verify".
    if (auto vouched = verify_trusted_comment(key, signature); !vouched) return vouched;
    // The signed message is the 64 raw hash bytes, not their hex text and not the file.
    if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0)
        return std::unexpected(std::string("the package's signature does not verify"));
    return {};
}

} // namespace quorvane::infrastructure::updater
