#pragma once
// The validated identifiers: a player's puuid, a match id and a Riot ID.

#include "domain/error.hpp"

#include <string>
#include <string_view>

namespace quorvane::domain {

// A player's id, kept exactly as received; it must not be blank.
class Puuid {
public:
    // Fails with InvalidPuuid("empty") when the text is blank after trimming.
    static Result<Puuid> create(std::string text);
    const std::string& str() const { return value_; }
    friend bool operator==(const Puuid&, const Puuid&) = default;

private:
    explicit Puuid(std::string v) : value_(std::move(v)) {}
    std::string value_;
};

// A match id, kept exactly as received; it must not be blank.
class MatchId {
public:
    // Fails with InvalidMatchId("empty") when the text is blank after trimming.
    static Result<MatchId> create(std::string text);
    const std::string& str() const { return value_; }
    friend bool operator==(const MatchId&, const MatchId&) = default;

private:
    explicit MatchId(std::string v) : value_(std::move(v)) {}
    std::string value_;
};

// A Riot ID, written gameName#tagLine. The game name has 3 to 16 characters,
// no two spaces in a row and no control character; the tag line has 3 to 5
// ASCII letters or digits. Both are stored trimmed.
struct RiotId {
    std::string game_name;
    std::string tag_line;

    // Fails with InvalidRiotId carrying the text as received when it holds no
    // '#', else carrying the cleaned gameName#tagLine.
    static Result<RiotId> parse(std::string_view text);
    std::string to_string() const { return game_name + "#" + tag_line; }
    friend bool operator==(const RiotId&, const RiotId&) = default;
};

} // namespace quorvane::domain
