#pragma once
// The League client's lockfile: the port and password of its local API,
// written while the client runs. Read anew for every League client call, so
// that a restarted client is seen at once.

#include "domain/error.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::infrastructure::lcu {

struct Lockfile {
    // The API password (fourth field). Never logged, never put in a text.
    std::string password;
    std::uint16_t port = 0;
    friend bool operator==(const Lockfile&, const Lockfile&) = default;
};

// Where the lockfile is looked for, in order. On Windows: the usual install
// folders on C: to F:, then %LOCALAPPDATA%\Riot Games\League of Legends.
// Elsewhere only the LOCALAPPDATA one (an unset or non-UTF-8 variable gives
// no candidate).
std::vector<std::filesystem::path> lockfile_candidates();

// The text of a lockfile: "name:pid:port:password:protocol", white space
// around it ignored, at least five fields. Fails with "lockfile invalide" or
// "port lockfile: <cause>".
domain::Result<Lockfile> parse_lockfile(std::string_view text);

// The first candidate that exists, read and parsed; nothing when none exists
// (or the chosen one vanished before it could be read). An unreadable file
// gives "lockfile: <cause>".
domain::Result<std::optional<Lockfile>> read_lockfile_from(const std::vector<std::filesystem::path>& candidates);

// read_lockfile_from(lockfile_candidates()).
domain::Result<std::optional<Lockfile>> read_lockfile();

} // namespace quorvane::infrastructure::lcu
