#pragma once
// The running game's Live Client Data answers, as the game sends them.
// Undeclared keys are skipped; a repeated declared key, a missing required
// key or a value of the wrong type fails the whole answer.

#include "json/codec.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::infrastructure::live_client {

// `Stolen`: the game writes a boolean or a string ("False", "True").
struct StolenFlag {
    std::variant<bool, std::string> value;
    friend bool operator==(const StolenFlag&, const StolenFlag&) = default;
};

// Absent gives false; a boolean its value; a string true exactly when it is
// "true" in any letter case.
bool fold_stolen(const std::optional<StolenFlag>& flag);

struct RawEvent {
    std::int64_t event_id = 0;
    std::string event_name;
    double event_time = 0;
    std::optional<std::string> killer_name;
    std::optional<std::string> victim_name;
    std::optional<std::string> recipient;
    std::vector<std::string> assisters; // absent: empty; null fails
    std::optional<std::string> dragon_type;
    std::optional<std::int64_t> kill_streak;
    std::optional<StolenFlag> stolen;
};

// GET /liveclientdata/eventdata
struct EventDataDto {
    std::vector<RawEvent> events; // absent: empty; null fails
};

// GET /liveclientdata/gamestats (only the clock is read)
struct GameStatsDto {
    double game_time = 0; // absent: 0; null fails
};

} // namespace quorvane::infrastructure::live_client

// A boolean first, then a string; anything else fails the read.
template <>
struct quorvane::json::Codec<quorvane::infrastructure::live_client::StolenFlag> {
    using T = quorvane::infrastructure::live_client::StolenFlag;
    static bool read(Reader& r, const Event& e, T& out) {
        if (e.kind == Event::Bool) {
            out.value = e.b;
            return true;
        }
        if (e.kind == Event::String) {
            out.value = std::string(e.text);
            return true;
        }
        return r.fail("data did not match any variant of untagged enum StolenFlag");
    }
    static void write(Writer& w, const T& v) {
        if (const bool* b = std::get_if<bool>(&v.value)) w.boolean(*b);
        else w.string(std::get<std::string>(v.value));
    }
    static boost::json::value to_value(const T& v) {
        if (const bool* b = std::get_if<bool>(&v.value)) return boost::json::value(*b);
        const auto& s = std::get<std::string>(v.value);
        return boost::json::value(boost::json::string_view(s.data(), s.size()));
    }
};

namespace quorvane::json {

template <>
struct Record<infrastructure::live_client::RawEvent> {
    using T = infrastructure::live_client::RawEvent;
    static constexpr std::string_view name = "RawEvent";
    static constexpr auto fields = std::make_tuple(
        required("EventID", &T::event_id),
        required("EventName", &T::event_name),
        required("EventTime", &T::event_time),
        optional("KillerName", &T::killer_name),
        optional("VictimName", &T::victim_name),
        optional("Recipient", &T::recipient),
        defaulted("Assisters", &T::assisters),
        optional("DragonType", &T::dragon_type),
        optional("KillStreak", &T::kill_streak),
        optional("Stolen", &T::stolen));
};

template <>
struct Record<infrastructure::live_client::EventDataDto> {
    using T = infrastructure::live_client::EventDataDto;
    static constexpr std::string_view name = "EventDataDto";
    static constexpr auto fields = std::make_tuple(
        defaulted("Events", &T::events));
};

template <>
struct Record<infrastructure::live_client::GameStatsDto> {
    using T = infrastructure::live_client::GameStatsDto;
    static constexpr std::string_view name = "GameStatsDto";
    static constexpr auto fields = std::make_tuple(
        defaulted("gameTime", &T::game_time));
};

} // namespace quorvane::json
