#pragma once
// Deterministic sample data of realistic shape and size, for benchmarks and
// robustness tests: the same seed always gives the same records.

#include "stats_model/records.hpp"

#include <cstdint>
#include <vector>

namespace quorvane::stats::sample {

// A match history of `count` entries, newest first, each with a ten-player
// roster (about 1.27 kB of JSON per entry).
std::vector<MatchHistoryEntry> match_history(std::size_t count, std::uint64_t seed = 1);

// One match with two teams of five participants, runes and pings.
MatchDetail match_detail(std::uint64_t seed = 1);

std::vector<CoPlayer> coplayers(std::size_t count, std::uint64_t seed = 1);

// A year of activity: the full weekday-by-hour heatmap, one daily record per
// day and a few league-point snapshots a week.
ActivityTimeline activity_timeline(std::uint64_t seed = 1);

} // namespace quorvane::stats::sample
