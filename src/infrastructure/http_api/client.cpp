/*
 * Turns each statistics query into one GET and a decoded record. A get_ method builds its path and
 * passes it to get_json, which awaits get_body for the status check and the raw text and then
 * decodes that text into the wanted type. The base URL is settled once, in create, and nothing
 * changes in the client afterwards, so simultaneous calls share no mutable state of its own.
 */
#include "infrastructure/http_api/client.hpp"

#include "base/unicode.hpp"
#include "infrastructure/http_api/endpoints.hpp"
#include "infrastructure/http_common/status.hpp"
#include "stats_model/stats_model.hpp"
#include "base/try.hpp"

#include <cstdlib>

namespace quorvane::infrastructure::http_api {

namespace {

// The first `n` characters of valid UTF-8 text (all of it when shorter).
std::string first_chars(std::string text, std::size_t n) {
    std::size_t pos = 0;
    // Each pass steps over one lead byte and then over its continuation bytes (10xxxxxx), so the
    // cut never splits a character. For "aéb" with n = 2, pos goes to 1 and then to 3, past the
    // two bytes of é, and "aé" is left.
    for (std::size_t chars = 0; pos < text.size() && chars < n; ++chars) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    text.resize(pos);
    return text;
}

// The decoder's own description (field names, line and column) stays out of
// the text: the interface shows this one.
constexpr std::string_view kUndecodableBody = "error decoding response body";

} // namespace

std::string resolve_base_url(std::optional<std::string_view> configured) {
    std::string base;
    if (configured && base::is_valid_utf8(*configured) && !base::trim_unicode_ws(*configured).empty())
        base = std::string(*configured);
    else
        base = std::string(kDefaultBaseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    // With no slash left at the end, get_body can append a path that begins with one without
    // doubling it.
    return base;
}

std::string base_url_from_environment() {
    const char* value = std::getenv(kBaseUrlVariable);
    // getenv gives null for an unset variable, and a string_view must not be built from null. A
    // variable that is set but empty takes the other way and also ends at the default.
    if (!value) return resolve_base_url(std::nullopt);
    return resolve_base_url(std::string_view(value));
}

std::expected<std::shared_ptr<HttpApiClient>, std::string> HttpApiClient::create(HttpApiClientOptions options) {
    // When api_url is given the environment is not read at all, even if the given value is blank
    // and falls back to the default.
    std::string base = options.api_url ? resolve_base_url(*options.api_url) : base_url_from_environment();
    QV_TRY(transport, Transport::create(TransportOptions{options.timeout, std::move(options.extra_root_pem)}));
    // The constructor is private, which make_shared cannot reach, hence the plain new.
    return std::shared_ptr<HttpApiClient>(new HttpApiClient(std::move(base), std::move(*transport)));
}

domain::Task<std::string> HttpApiClient::get_body(std::string path) const {
    std::string url = base_url_;
    // A path without a leading slash gets one, so "seasons" and "/seasons" ask for the same URL.
    if (path.empty() || path.front() != '/') url += '/';
    url += path;

    auto answer = co_await transport_->get(std::move(url));
    // This is the case without any answer. An answer whose body could not be read still has its
    // status, and is judged by that below.
    if (!answer) co_return domain::infra("API request failed: " + answer.error());

    const unsigned status = answer->status;
    if (status >= 200 && status <= 299) {
        // An unreadable body matters only for a success, where it is reported as a decode failure.
        if (!answer->body) co_return domain::infra("API decode: " + answer->body.error());
        co_return std::move(*answer->body);
    }
    // Given its own error, and before the body is looked at, so that callers can tell a missing
    // record from a failing service.
    if (status == 404) co_return domain::not_found();
    // An error body that could not be read counts as empty.
    std::string text = answer->body ? base::utf8_lossy(*answer->body) : std::string();
    // The text was made valid UTF-8 first, as first_chars relies on it. The limit counts
    // characters, not bytes: 500 of them can take up to 2000 bytes.
    co_return domain::infra("API returned " + http_common::status_text(status) + ": " +
                            first_chars(std::move(text), kErrorBodyChars));
}

namespace {

// The path is taken by value so that it lives in the coroutine's frame. The client is held only by
// reference and must outlive the task.
template <class T>
domain::Task<T> get_json(const HttpApiClient& client, std::string path) {
    // An error from get_body is passed on as it is; only a 2xx body gets as far as the decoder.
    QV_CO_TRY(body, co_await client.get_body(std::move(path)));
    auto decoded = stats::from_json<T>(*body);
    if (!decoded) co_return domain::infra("API decode: " + std::string(kUndecodableBody));
    co_return std::move(*decoded);
}

} // namespace

// Like the methods below, this is no coroutine: the path is built during the call and moved into
// the task, so the task does not refer to the method's own parameters.
domain::Task<std::vector<stats::Season>> HttpApiClient::get_seasons() {
    return get_json<std::vector<stats::Season>>(*this, paths::seasons());
}

// The limit is not checked here; zero or a negative number goes to the path builder as given.
domain::Task<std::vector<stats::RecentTarget>> HttpApiClient::get_recent_targets(std::int64_t limit) {
    return get_json<std::vector<stats::RecentTarget>>(*this, paths::recent_targets(limit));
}

domain::Task<stats::PlayerProfile> HttpApiClient::get_profile(std::string puuid, std::optional<std::string> season_code) {
    return get_json<stats::PlayerProfile>(*this, paths::profile(puuid, season_code));
}

domain::Task<stats::PlayerProfile> HttpApiClient::get_profile_by_riot_id(std::string game_name, std::string tag_line,
                                                                         std::optional<std::string> season_code) {
    // "Name" and "EUW" are joined to "Name#EUW". get_body adds no escaping, and a bare # would
    // begin a URL fragment, so escaping is a matter for the path builder.
    return get_json<stats::PlayerProfile>(*this, paths::profile_by_riot_id(game_name + "#" + tag_line, season_code));
}

domain::Task<std::vector<stats::CoPlayer>> HttpApiClient::get_coplayers(std::string puuid, std::optional<std::string> season_code,
                                                                       std::int64_t limit) {
    return get_json<std::vector<stats::CoPlayer>>(*this, paths::coplayers(puuid, season_code, limit));
}

domain::Task<std::vector<stats::CoplayerMatch>> HttpApiClient::get_coplayer_matches(std::string root_puuid,
                                                                                   std::string other_puuid,
                                                                                   std::optional<std::string> season_code) {
    // Both ids are plain strings, so swapping them would compile; the root player comes first.
    return get_json<std::vector<stats::CoplayerMatch>>(*this, paths::coplayer_matches(root_puuid, other_puuid, season_code));
}

domain::Task<std::vector<stats::MatchHistoryEntry>> HttpApiClient::get_match_history(std::string puuid,
                                                                                    domain::MatchHistoryQuery query) {
    return get_json<std::vector<stats::MatchHistoryEntry>>(*this, paths::match_history(puuid, query));
}

domain::Task<std::vector<stats::RoleStat>> HttpApiClient::get_role_stats(std::string puuid, std::optional<std::string> season_code) {
    return get_json<std::vector<stats::RoleStat>>(*this, paths::role_stats(puuid, season_code));
}

domain::Task<std::vector<stats::ChampionStat>> HttpApiClient::get_champion_stats(std::string puuid,
                                                                                std::optional<std::string> season_code,
                                                                                std::int64_t limit) {
    return get_json<std::vector<stats::ChampionStat>>(*this, paths::champion_stats(puuid, season_code, limit));
}

domain::Task<stats::PerformanceStats> HttpApiClient::get_performance_stats(std::string puuid,
                                                                          std::optional<std::string> season_code) {
    return get_json<stats::PerformanceStats>(*this, paths::performance_stats(puuid, season_code));
}

domain::Task<stats::ActivityTimeline> HttpApiClient::get_activity_timeline(std::string puuid,
                                                                          std::optional<std::string> season_code) {
    return get_json<stats::ActivityTimeline>(*this, paths::activity_timeline(puuid, season_code));
}

domain::Task<std::vector<stats::SynergyEntry>> HttpApiClient::get_synergies(std::string puuid,
                                                                           std::optional<std::string> season_code,
                                                                           std::int64_t min_games, std::int64_t limit) {
    // min_games and limit have the same type, so the compiler does not catch a change of their
    // order.
    return get_json<std::vector<stats::SynergyEntry>>(*this, paths::synergies(puuid, season_code, min_games, limit));
}

domain::Task<stats::MatchDetail> HttpApiClient::get_match_detail(std::string match_id) {
    // An answer of 404 reaches the caller as not_found, distinct from a failed request.
    return get_json<stats::MatchDetail>(*this, paths::match_detail(match_id));
}

} // namespace quorvane::infrastructure::http_api
