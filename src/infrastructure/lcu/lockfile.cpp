/*
 * Finds the League client's lockfile and extracts the port and password from it. A list of
 * candidate paths is built, the first that exists is read whole, and its text is split at the
 * colons. No lockfile is an empty result, not an error; a file that cannot be read or parsed is an
 * error.
 */
#include "infrastructure/lcu/lockfile.hpp"

#include "base/unicode.hpp"
#include "base/try.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace quorvane::infrastructure::lcu {

namespace fs = std::filesystem;
using domain::Result;

namespace {

// The texts of an unsigned decimal parser: an optional "+", then digits.
std::optional<std::string> parse_port(std::string_view field, std::uint16_t& out) {
    // What is returned is the error text, so an empty optional means success, and only then is
    // `out` written.
    if (field.empty()) return std::string("cannot parse integer from empty string");
    std::string_view digits = field;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::string("invalid digit found in string");
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::string("invalid digit found in string");
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so `value` never passes 655359 and cannot overflow. "65536"
        // fails on its last digit.
        if (value > 65535) return std::string("number too large to fit in target type");
    }
    out = static_cast<std::uint16_t>(value);
    return std::nullopt;
}

std::string errno_text(int err) { return std::generic_category().message(err); }

} // namespace

std::vector<fs::path> lockfile_candidates() {
    std::vector<fs::path> out;
#ifdef _WIN32
    // The order matters: the first path that exists wins, even if it later fails to parse.
    out.emplace_back(L"C:\\Riot Games\\League of Legends\\lockfile");
    out.emplace_back(L"C:\\Program Files\\Riot Games\\League of Legends\\lockfile");
    out.emplace_back(L"C:\\Program Files (x86)\\Riot Games\\League of Legends\\lockfile");
    out.emplace_back(L"D:\\Riot Games\\League of Legends\\lockfile");
    out.emplace_back(L"E:\\Riot Games\\League of Legends\\lockfile");
    out.emplace_back(L"F:\\Riot Games\\League of Legends\\lockfile");
#endif
    // An empty value would make the path relative to the working folder.
    const char* local = std::getenv("LOCALAPPDATA");
    if (local && *local && base::is_valid_utf8(local))
        out.push_back(fs::path(local) / "Riot Games" / "League of Legends" / "lockfile");
    return out;
}

Result<Lockfile> parse_lockfile(std::string_view text) {
    // Without this a final line break would stick to the last field.
    const std::string_view trimmed = base::trim_unicode_ws(text);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = trimmed.find(':', start);
        if (colon == std::string_view::npos) {
            // The last field has no colon after it. Empty fields are kept, so "a::b" gives three
            // and positions do not shift.
            fields.push_back(trimmed.substr(start));
            break;
        }
        fields.push_back(trimmed.substr(start, colon - start));
        start = colon + 1;
    }
    // Guards the indexing below; fields beyond the fifth are accepted and ignored.
    if (fields.size() < 5) return domain::infra("lockfile invalide");
    Lockfile lock;
    if (auto err = parse_port(fields[2], lock.port)) return domain::infra("port lockfile: " + *err);
    lock.password = std::string(fields[3]);
    return lock;
}

Result<std::optional<Lockfile>> read_lockfile_from(const std::vector<fs::path>& candidates) {
    const fs::path* chosen = nullptr;
    for (const auto& candidate : candidates) {
        std::error_code ec;
        // With an error code, a path that cannot be examined is passed over instead of throwing.
        if (!candidate.empty() && fs::exists(candidate, ec) && !ec) {
            chosen = &candidate;
            break;
        }
    }
    if (!chosen) return std::optional<Lockfile>{};

#ifdef _WIN32
    std::FILE* file = _wfopen(chosen->c_str(), L"rb");
#else
    std::FILE* file = std::fopen(chosen->c_str(), "rb");
#endif
    if (!file) {
        // Saved at once, before another call can change errno.
        const int err = errno;
        if (err == ENOENT) return std::optional<Lockfile>{}; // vanished since it was seen
        return domain::infra("lockfile: " + errno_text(err));
    }
    std::string text;
    char buffer[4096];
    while (true) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        // A short read means end of file or an error, told apart by ferror below. A file of
        // exactly 4096 bytes takes a second read that returns 0.
        if (n < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    // fclose may overwrite errno, so it is kept first.
    const int err = errno;
    std::fclose(file);
    if (failed) return domain::infra("lockfile: " + errno_text(err)); // a folder of that name, say
    if (!base::is_valid_utf8(text)) return domain::infra("lockfile: stream did not contain valid UTF-8");

    QV_TRY(parsed, parse_lockfile(text));
    return std::optional<Lockfile>(std::move(*parsed));
}

Result<std::optional<Lockfile>> read_lockfile() { return read_lockfile_from(lockfile_candidates()); }

} // namespace quorvane::infrastructure::lcu
