/*
 * Builds the request targets of the statistics service as plain strings, starting at the path with
 * no scheme or host. Each builder starts from fixed text, adds its required values, then lets the
 * optional ones append themselves or nothing. Text goes through encode_value and integers through
 * append_int, so no builder escapes anything itself. The functions keep no state and can be called
 * in any order.
 */
#include "infrastructure/http_api/endpoints.hpp"

#include <boost/url/encode.hpp>
#include <boost/url/encoding_opts.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include <charconv>

namespace quorvane::infrastructure::http_api {

std::string encode_value(std::string_view text) {
    // Upper-case hexadecimal, a space as %20.
    const boost::urls::encoding_opts options(/*space_as_plus=*/false, /*lower_case=*/false, /*disallow_null=*/false);
    // Expects raw text: a '%' is encoded too, so encoding twice turns "a b" into "a%2520b".
    return boost::urls::encode(boost::urls::string_view(text.data(), text.size()), boost::urls::unreserved_chars, options);
}

namespace paths {

namespace {

void append_int(std::string& out, std::int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and r.ec needs no check. to_chars writes no terminating null; r.ptr marks the
    // end.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_text(std::string& out, std::string_view v) { out += encode_value(v); }

// "<sep>key=value" for a given value; nothing for none.
void append_text_param(std::string& out, char sep, std::string_view key, const OptText& v) {
    // Only a missing value is skipped. A present but empty string still writes "season=".
    if (!v) return;
    out += sep;
    out += key;
    out += '=';
    append_text(out, *v);
}

// The separator is fixed to '&', so the caller must already have written a first parameter after
// '?'.
void append_int_param(std::string& out, std::string_view key, const std::optional<std::int64_t>& v) {
    if (!v) return;
    out += '&';
    out += key;
    out += '=';
    append_int(out, *v);
}

// `tail` is appended unencoded, so it must be ready URL text. It may end in "?limit=", with the
// caller appending the value next.
std::string player_path(std::string_view puuid, std::string_view tail) {
    std::string out = "/v1/players/";
    append_text(out, puuid);
    out += tail;
    return out;
}

} // namespace

std::string seasons() { return "/v1/seasons"; }

std::string recent_targets(std::int64_t limit) {
    std::string out = "/v1/recent-targets?limit=";
    append_int(out, limit);
    return out;
}

std::string profile(std::string_view puuid, const OptText& season) {
    std::string out = "/v1/profile/";
    append_text(out, puuid);
    // No parameter comes before the season here, hence '?'. Builders with a required parameter
    // pass '&' instead.
    append_text_param(out, '?', "season", season);
    return out;
}

std::string profile_by_riot_id(std::string_view riot_id, const OptText& season) {
    std::string out = "/v1/profile/by-riot-id?riotId=";
    // Encoding matters most here: "Name#EU1" becomes "Name%23EU1", while a bare '#' would start a
    // fragment and cut off the tag line.
    append_text(out, riot_id);
    append_text_param(out, '&', "season", season);
    return out;
}

std::string coplayers(std::string_view puuid, const OptText& season, std::int64_t limit) {
    std::string out = player_path(puuid, "/coplayers?limit=");
    append_int(out, limit);
    append_text_param(out, '&', "season", season);
    return out;
}

std::string coplayer_matches(std::string_view root_puuid, std::string_view other_puuid, const OptText& season) {
    std::string out = player_path(root_puuid, "/coplayer-matches?other=");
    append_text(out, other_puuid);
    append_text_param(out, '&', "season", season);
    return out;
}

std::string match_history(std::string_view puuid, const domain::MatchHistoryQuery& q) {
    std::string out = player_path(puuid, "/match-history?limit=");
    // The limit is written unconditionally, which lets each optional filter below start with '&'.
    // With limit 20 and only queue_id 7 set, the query is "?limit=20&queueId=7".
    append_int(out, q.limit);
    append_text_param(out, '&', "season", q.season_code);
    append_int_param(out, "beforeMs", q.before_ms);
    append_int_param(out, "fromMs", q.from_ms);
    append_int_param(out, "toMs", q.to_ms);
    append_int_param(out, "queueId", q.queue_id);
    append_text_param(out, '&', "position", q.position);
    append_int_param(out, "championId", q.champion_id);
    return out;
}

std::string role_stats(std::string_view puuid, const OptText& season) {
    std::string out = player_path(puuid, "/role-stats");
    append_text_param(out, '?', "season", season);
    return out;
}

std::string champion_stats(std::string_view puuid, const OptText& season, std::int64_t limit) {
    std::string out = player_path(puuid, "/champion-stats?limit=");
    append_int(out, limit);
    append_text_param(out, '&', "season", season);
    return out;
}

std::string performance_stats(std::string_view puuid, const OptText& season) {
    std::string out = player_path(puuid, "/performance-stats");
    append_text_param(out, '?', "season", season);
    return out;
}

std::string activity_timeline(std::string_view puuid, const OptText& season) {
    std::string out = player_path(puuid, "/activity-timeline");
    append_text_param(out, '?', "season", season);
    return out;
}

std::string synergies(std::string_view puuid, const OptText& season, std::int64_t min_games, std::int64_t limit) {
    std::string out = player_path(puuid, "/synergies?minGames=");
    append_int(out, min_games);
    // Both numbers are required, so this separator is literal text.
    out += "&limit=";
    append_int(out, limit);
    append_text_param(out, '&', "season", season);
    return out;
}

std::string match_detail(std::string_view match_id) {
    std::string out = "/v1/matches/";
    append_text(out, match_id);
    return out;
}

} // namespace paths

} // namespace quorvane::infrastructure::http_api
