/*
 * Reads the running game's live data over loopback HTTPS and converts it to domain values. The
 * three adapter methods go through fetch(), which separates "no game to ask", an empty optional,
 * from a real failure such as a body that does not decode. Events are then filtered by id in
 * events_after(), so the caller has to remember the last id it handled; the adapter does not
 * record it.
 */
#include "infrastructure/live_client/adapter.hpp"

#include "infrastructure/loopback_https/client.hpp"
#include "base/try.hpp"
#include "json/json.hpp"

#include <charconv>

namespace quorvane::infrastructure::live_client {

namespace {

using loopback::LoopbackHttpsClient;
using loopback::LoopbackRequest;

constexpr std::string_view kBase = "/liveclientdata";

// Folds only A to Z, so the result does not depend on the locale: "TRUE" and "True" match, while
// "1" or "true " fail on length.
bool ascii_iequals_true(std::string_view s) {
    static constexpr std::string_view word = "true";
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// One GET: nothing when the game cannot be reached or does not answer 2xx;
// the decoded body otherwise; a body that does not arrive whole or does not
// decode fails with `prefix` and the cause.
template <class T>
domain::Task<std::optional<T>> fetch(LiveClientOptions options, std::string_view path, std::string_view prefix) {
    // path and prefix are views that are still read after a suspension, so their text must outlive
    // the coroutine. The string literals passed by the callers do.
    const LoopbackHttpsClient client(options.port, options.deadline);
    auto response = co_await client.send(LoopbackRequest::get(std::string(kBase).append(path)));
    if (!response) {
        // A Setup failure is reported as an error; a failure at any other stage is taken as the
        // game not being there, which pollers can treat as normal.
        if (response.error().stage == loopback::Stage::Setup)
            co_return domain::infra("live client: " + response.error().message);
        co_return std::optional<T>{};
    }
    // Checked before the body is read, so an error page is never handed to the JSON decoder.
    if (!response->success()) co_return std::optional<T>{};
    auto body = co_await response->read_body();
    if (!body) co_return domain::infra(std::string(prefix) + body.error().message);
    auto decoded = json::from_text<T>(*body);
    if (!decoded) co_return domain::infra(std::string(prefix) + decoded.error().to_string());
    co_return std::optional<T>(std::move(*decoded));
}

} // namespace

std::expected<LiveClientOptions, std::string> live_client_options_for(std::string_view base_url) {
    constexpr std::string_view kPrefix = "https://127.0.0.1:";
    std::string_view rest = base_url;
    if (!rest.starts_with(kPrefix)) return std::unexpected("live client URL must begin with " + std::string(kPrefix));
    rest.remove_prefix(kPrefix.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The end check makes the whole rest count, so "8080/x" fails although from_chars reads 8080.
    // The range check must precede the cast to 16 bits, which would turn 65537 into 1.
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || value == 0 || value > 65535)
        return std::unexpected("live client URL has no valid port: " + std::string(base_url));
    LiveClientOptions options;
    options.port = static_cast<std::uint16_t>(value);
    return options;
}

bool fold_stolen(const std::optional<StolenFlag>& flag) {
    if (!flag) return false;
    if (const bool* b = std::get_if<bool>(&flag->value)) return *b;
    // std::get throws if the variant holds something other than a string, so a further alternative
    // in StolenFlag needs its own branch before this line.
    return ascii_iequals_true(std::get<std::string>(flag->value));
}

std::vector<domain::LiveEvent> events_after(EventDataDto data, std::int64_t last_id) {
    std::vector<domain::LiveEvent> out;
    for (auto& raw : data.events) {
        // The comparison is strict: with ids 4, 5 and 6 and a last_id of 5, only 6 is kept. The
        // order of the answer is preserved and nothing is sorted.
        if (raw.event_id <= last_id) continue;
        domain::LiveEvent e;
        e.event_id = raw.event_id;
        e.event_name = std::move(raw.event_name);
        e.event_time = raw.event_time;
        e.killer_name = std::move(raw.killer_name);
        e.victim_name = std::move(raw.victim_name);
        e.recipient = std::move(raw.recipient);
        e.assisters = std::move(raw.assisters);
        e.dragon_type = std::move(raw.dragon_type);
        e.kill_streak = raw.kill_streak;
        e.stolen = fold_stolen(raw.stolen);
        out.push_back(std::move(e));
    }
    return out;
}

domain::Task<std::optional<std::vector<domain::LiveEvent>>> LiveClientAdapter::events_since(std::int64_t last_id) {
    QV_CO_TRY(data, co_await fetch<EventDataDto>(options_, "/eventdata", "eventdata json: "));
    // An empty optional means the game gave no answer; an empty vector means it answered with
    // nothing newer than last_id.
    if (!*data) co_return std::optional<std::vector<domain::LiveEvent>>{};
    co_return std::optional<std::vector<domain::LiveEvent>>(events_after(std::move(**data), last_id));
}

domain::Task<std::optional<double>> LiveClientAdapter::game_time() {
    QV_CO_TRY(stats, co_await fetch<GameStatsDto>(options_, "/gamestats", "gamestats json: "));
    if (!*stats) co_return std::optional<double>{};
    co_return std::optional<double>((*stats)->game_time);
}

domain::Task<std::optional<std::string>> LiveClientAdapter::active_player_name() {
    QV_CO_TRY(name, co_await fetch<std::string>(options_, "/activeplayername", "activeplayername json: "));
    // An empty name is treated like no answer, so a caller that gets a value has a usable name.
    if (!*name || (*name)->empty()) co_return std::optional<std::string>{};
    co_return std::move(*name);
}

} // namespace quorvane::infrastructure::live_client
