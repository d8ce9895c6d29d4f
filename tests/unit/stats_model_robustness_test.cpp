// Robustness of the answer readers against truncated, corrupted and very deep
// bodies. Meant to run under AddressSanitizer and UndefinedBehaviorSanitizer
// too (scripts/test-sanitized.sh).

#include "support/sample_generator.hpp"
#include "stats_model/stats_model.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace stats = quorvane::stats;

namespace {

// A file that cannot be opened gives an empty string, not an error, so every_prefix_fails checks
// for that before it uses the body. Binary mode keeps the bytes as they are stored, line ends
// included.
std::string fixture(const char* name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/stats/" + name + ".json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failed read names a place inside the body.
void expect_clean_failure(const stats::ReadError& e, std::string_view body) {
    EXPECT_FALSE(e.message.empty());
    ASSERT_TRUE(e.has_position) << e.message;
    EXPECT_GE(e.line, 1u);
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
    EXPECT_LE(e.line, lines) << e.to_string();
    EXPECT_LE(e.column, body.size()) << e.to_string();
}

template <class T>
void every_prefix_fails(const char* name) {
    const std::string body = fixture(name);
    ASSERT_FALSE(body.empty()) << name;
    // Trailing whitespace is left out because a prefix that lacks only that is already a whole
    // value and would read. For "[]\n" end is 2: the prefixes of 0 and 1 bytes must fail and the
    // one of 2 bytes must read.
    std::size_t end = body.find_last_not_of(" \t\r\n") + 1;
    for (std::size_t k = 0; k < end; ++k) {
        std::string_view prefix(body.data(), k);
        auto r = stats::from_json<T>(prefix);
        ASSERT_FALSE(r) << name << " read with only " << k << " bytes";
        expect_clean_failure(r.error(), prefix);
    }
    EXPECT_TRUE(stats::from_json<T>(std::string_view(body.data(), end)));
}

template <class T>
void random_changes_never_crash(const char* name, std::uint64_t seed) {
    const std::string body = fixture(name);
    std::mt19937_64 rng(seed);
    // The list holds a zero byte, so its length must come from sizeof, less one for the
    // terminator; strlen would stop at the zero and drop the bytes behind it.
    static constexpr char kBytes[] = "{}[]\",:0-1e.\\ntu\x00\x1f\x7f\xc3\xa9\xff";
    for (int round = 0; round < 400; ++round) {
        std::string s = body;
        int changes = 1 + static_cast<int>(rng() % 4);
        // The erase below can empty a short text, and rng() % s.size() would then divide by zero,
        // so the loop stops on an empty text.
        for (int c = 0; c < changes && !s.empty(); ++c) {
            std::size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0: s[at] = static_cast<char>(rng()); break;
            case 1: s[at] = kBytes[rng() % (sizeof kBytes - 1)]; break;
            case 2: s.erase(at, 1 + rng() % 8); break;
            default: s.insert(at, 1, kBytes[rng() % (sizeof kBytes - 1)]); break;
            }
        }
        auto r = stats::from_json<T>(s);
        // A changed body may still be valid, so both outcomes are accepted: a failure must carry a
        // position, a success must pass the write and read check below.
        if (!r) {
            expect_clean_failure(r.error(), s);
            continue;
        }
        // Whatever reads, writes, and what is written reads back the same.
        std::string written = stats::to_json(*r);
        auto again = stats::from_json<T>(written);
        ASSERT_TRUE(again) << again.error().to_string();
        EXPECT_EQ(stats::to_json(*again), written);
    }
}

template <class T>
void both(const char* name, std::uint64_t seed) {
    every_prefix_fails<T>(name);
    random_changes_never_crash<T>(name, seed);
}

TEST(StatsRobustness, Seasons) { both<std::vector<stats::Season>>("seasons", 1); }
TEST(StatsRobustness, RecentTargets) { both<std::vector<stats::RecentTarget>>("recent_targets", 2); }
TEST(StatsRobustness, Profile) { both<stats::PlayerProfile>("profile", 3); }
TEST(StatsRobustness, CoPlayers) { both<std::vector<stats::CoPlayer>>("coplayers", 4); }
TEST(StatsRobustness, CoplayerMatches) { both<std::vector<stats::CoplayerMatch>>("coplayer_matches", 5); }
TEST(StatsRobustness, MatchHistory) { both<std::vector<stats::MatchHistoryEntry>>("match_history", 6); }
TEST(StatsRobustness, RoleStats) { both<std::vector<stats::RoleStat>>("role_stats", 7); }
TEST(StatsRobustness, ChampionStats) { both<std::vector<stats::ChampionStat>>("champion_stats", 8); }
TEST(StatsRobustness, PerformanceStats) { both<stats::PerformanceStats>("performance_stats", 9); }
TEST(StatsRobustness, ActivityTimeline) { both<stats::ActivityTimeline>("activity_timeline", 10); }
TEST(StatsRobustness, Synergies) { both<std::vector<stats::SynergyEntry>>("synergies", 11); }
TEST(StatsRobustness, MatchDetail) { both<stats::MatchDetail>("match_detail", 12); }

TEST(StatsRobustness, DeepValuesUnderUnknownKeys) {
    const std::string before = R"({"championId":7,"x":)";
    const std::string after = R"(,"pickTurn":2})";
    for (std::size_t depth : {std::size_t(100'000), std::size_t(1'000'000)}) {
        std::string lists = before + std::string(depth, '[') + std::string(depth, ']') + after;
        auto r = stats::from_json<stats::TeamBan>(lists);
        ASSERT_TRUE(r) << depth << ": " << r.error().to_string();
        EXPECT_EQ(r->champion_id, 7);
        EXPECT_EQ(r->pick_turn, 2);

        std::string objects = before;
        for (std::size_t i = 0; i < depth / 10; ++i) objects += R"({"a":)";
        objects += "null";
        objects += std::string(depth / 10, '}');
        objects += after;
        EXPECT_TRUE(stats::from_json<stats::TeamBan>(objects)) << depth;

        // unclosed, or nested where records are read: a clean failure
        auto unclosed = stats::from_json<stats::TeamBan>(before + std::string(depth, '['));
        ASSERT_FALSE(unclosed);
        EXPECT_EQ(unclosed.error().message, "EOF while parsing a list");
        // The first bracket opens the vector, the second the array form of an entry, and the third
        // stands where matchId must be a string. The read therefore fails at the third level,
        // whatever the depth.
        auto top = stats::from_json<std::vector<stats::MatchHistoryEntry>>(std::string(depth, '[') + std::string(depth, ']'));
        ASSERT_FALSE(top);
        EXPECT_EQ(top.error().message, "invalid type: sequence, expected a string");
    }
}

TEST(StatsRobustness, SkippedValuesHaveNoDepthLimitAndLittleMemory) {
    // Ten million levels under an undeclared key read, and the read's peak
    // memory stays within a small multiple of the body.
    const std::size_t depth = 10'000'000;
    std::string body = R"({"championId":7,"x":)";
    // Two levels take six bytes to open and two to close, so a level costs four bytes and the body
    // is about 40 million bytes. Reserving this up front avoids regrowth, whose extra copies would
    // raise the peak before it is measured and hide growth caused by the read.
    body.reserve(body.size() + 4 * depth + 32);
    for (std::size_t i = 0; i < depth / 2; ++i) body += R"({"a":[)";
    body += "null";
    for (std::size_t i = 0; i < depth / 2; ++i) body += "]}";
    body += R"(,"pickTurn":2})";
    auto peak_kb = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<std::size_t>(u.ru_maxrss);
    };
    const std::size_t before = peak_kb();
    auto r = stats::from_json<stats::TeamBan>(body);
    // ru_maxrss is the highest resident size so far, in kilobytes on Linux, and it does not fall.
    // The difference is what the read added above the earlier peak; the body itself is already
    // part of that peak.
    const std::size_t grown = (peak_kb() - before) * 1024;
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(r->champion_id, 7);
    EXPECT_EQ(r->pick_turn, 2);
    EXPECT_LT(grown, 4 * body.size()) << grown << " bytes for a body of " << body.size();
}

TEST(StatsRobustness, GeneratedAnswersRoundTrip) {
    auto history = stats::sample::match_history(2'000, 42);
    const std::string text = stats::to_json(history);
    auto back = stats::match_history_from_json(text);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, history);
    EXPECT_EQ(stats::to_json(*back), text);
    auto detail = stats::sample::match_detail(5);
    auto detail_back = stats::match_detail_from_json(stats::to_json(detail));
    ASSERT_TRUE(detail_back);
    EXPECT_EQ(*detail_back, detail);
}

} // namespace
