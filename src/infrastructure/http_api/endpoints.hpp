#pragma once
// Paths and queries of the statistics service's thirteen GET endpoints.
// Text values are percent-encoded as whole components (see encode_value), so
// a value always stays one path segment or one query value; integers are
// written in decimal.

#include "domain/ports.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::http_api {

using OptText = std::optional<std::string>;

// The text's UTF-8 bytes with every byte but A-Z, a-z, 0-9, '-', '.', '_' and
// '~' written as %XX in upper-case hexadecimal (a space is %20, never '+').
std::string encode_value(std::string_view text);

namespace paths {

std::string seasons();
std::string recent_targets(std::int64_t limit);
std::string profile(std::string_view puuid, const OptText& season);
// `riot_id` is the whole "gameName#tagLine" text.
std::string profile_by_riot_id(std::string_view riot_id, const OptText& season);
std::string coplayers(std::string_view puuid, const OptText& season, std::int64_t limit);
std::string coplayer_matches(std::string_view root_puuid, std::string_view other_puuid, const OptText& season);
std::string match_history(std::string_view puuid, const domain::MatchHistoryQuery& query);
std::string role_stats(std::string_view puuid, const OptText& season);
std::string champion_stats(std::string_view puuid, const OptText& season, std::int64_t limit);
std::string performance_stats(std::string_view puuid, const OptText& season);
std::string activity_timeline(std::string_view puuid, const OptText& season);
std::string synergies(std::string_view puuid, const OptText& season, std::int64_t min_games, std::int64_t limit);
std::string match_detail(std::string_view match_id);

} // namespace paths

} // namespace quorvane::infrastructure::http_api
