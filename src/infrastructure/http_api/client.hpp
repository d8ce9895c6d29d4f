#pragma once
// HttpApiClient: the statistics service client behind StatsApiPort.
//
// One instance per process, shared by every command at the same time; it
// holds only its base URL and its transport, both fixed at construction.
// Each operation builds its path (endpoints.hpp), sends one GET, judges the
// status and decodes the body:
//
//   200-299   body decoded into the operation's record or list
//             ("API decode: ..." when it cannot be read or decoded)
//   404       NotFound
//   other     "API returned <code> <reason>: <first 500 characters of the body>"
//   no answer "API request failed: ..."
//
// Nothing is logged, retried or cached.

#include "domain/ports.hpp"
#include "infrastructure/http_api/transport.hpp"

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::http_api {

// The statistics service of this program.
inline constexpr std::string_view kDefaultBaseUrl = "https://api.quorvane.gg";
// Replaces the default base URL (a local service, say) when set.
inline constexpr const char* kBaseUrlVariable = "QUORVANE_API_URL";
// At most this many characters of an error answer's body are kept.
inline constexpr std::size_t kErrorBodyChars = 500;

// The base URL for a value of QUORVANE_API_URL (none: unset). The value is
// used as it stands when it is valid UTF-8 and not blank once trimmed of
// Unicode white space (the trimming only decides); otherwise the default.
// Then every trailing '/' is removed.
std::string resolve_base_url(std::optional<std::string_view> configured);

// resolve_base_url of the process environment.
std::string base_url_from_environment();

struct HttpApiClientOptions {
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    // In place of QUORVANE_API_URL (same rules); none reads the environment.
    std::optional<std::string> api_url;
    // Test only: trusted besides the built-in public roots (PEM).
    std::optional<std::string> extra_root_pem;
};

class HttpApiClient final : public domain::StatsApiPort {
public:
    // Fails only when the HTTP client cannot be built (the text says why).
    static std::expected<std::shared_ptr<HttpApiClient>, std::string> create(HttpApiClientOptions options = {});

    const std::string& base_url() const { return base_url_; }

    // The get-and-decode procedure without the decoding: sends GET for `path`
    // (query included, already encoded), judges the status, and gives the
    // body of a 2xx answer.
    domain::Task<std::string> get_body(std::string path) const;

    domain::Task<std::vector<stats::Season>> get_seasons() override;
    domain::Task<std::vector<stats::RecentTarget>> get_recent_targets(std::int64_t limit) override;
    domain::Task<stats::PlayerProfile> get_profile(std::string puuid, std::optional<std::string> season_code) override;
    domain::Task<stats::PlayerProfile> get_profile_by_riot_id(std::string game_name, std::string tag_line,
                                                              std::optional<std::string> season_code) override;
    domain::Task<std::vector<stats::CoPlayer>> get_coplayers(std::string puuid, std::optional<std::string> season_code,
                                                            std::int64_t limit) override;
    domain::Task<std::vector<stats::CoplayerMatch>> get_coplayer_matches(std::string root_puuid, std::string other_puuid,
                                                                        std::optional<std::string> season_code) override;
    domain::Task<std::vector<stats::MatchHistoryEntry>> get_match_history(std::string puuid,
                                                                         domain::MatchHistoryQuery query) override;
    domain::Task<std::vector<stats::RoleStat>> get_role_stats(std::string puuid, std::optional<std::string> season_code) override;
    domain::Task<std::vector<stats::ChampionStat>> get_champion_stats(std::string puuid, std::optional<std::string> season_code,
                                                                     std::int64_t limit) override;
    domain::Task<stats::PerformanceStats> get_performance_stats(std::string puuid, std::optional<std::string> season_code) override;
    domain::Task<stats::ActivityTimeline> get_activity_timeline(std::string puuid, std::optional<std::string> season_code) override;
    domain::Task<std::vector<stats::SynergyEntry>> get_synergies(std::string puuid, std::optional<std::string> season_code,
                                                                std::int64_t min_games, std::int64_t limit) override;
    domain::Task<stats::MatchDetail> get_match_detail(std::string match_id) override;

private:
    HttpApiClient(std::string base_url, std::shared_ptr<const Transport> transport)
        : base_url_(std::move(base_url)), transport_(std::move(transport)) {}

    const std::string base_url_;
    const std::shared_ptr<const Transport> transport_;
};

} // namespace quorvane::infrastructure::http_api
