#pragma once
// LiveClientPort on the running game's Live Client Data API
// (https://127.0.0.1:2999/liveclientdata, no authentication). A game that is
// not running is no failure: every operation then gives nothing.

#include "domain/lcu.hpp"
#include "domain/ports.hpp"
#include "infrastructure/live_client/records.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::live_client {

inline constexpr std::string_view kDefaultLiveClientBaseUrl = "https://127.0.0.1:2999";

struct LiveClientOptions {
    std::uint16_t port = 2999;
    // One total deadline per request.
    std::chrono::milliseconds deadline{3000};
};

// The options for a base URL of the form https://127.0.0.1:<port> (a final
// "/" allowed). Anything else is refused: the adapter accepts any
// certificate, so it may only ever talk to this machine's loopback address.
std::expected<LiveClientOptions, std::string> live_client_options_for(std::string_view base_url);

// The events whose EventID is above `last_id`, in the game's order.
std::vector<domain::LiveEvent> events_after(EventDataDto data, std::int64_t last_id);

class LiveClientAdapter final : public domain::LiveClientPort {
public:
    explicit LiveClientAdapter(LiveClientOptions options = {}) : options_(options) {}

    domain::Task<std::optional<std::vector<domain::LiveEvent>>> events_since(std::int64_t last_id) override;
    domain::Task<std::optional<double>> game_time() override;
    // Nothing for an empty name; otherwise the name as the game writes it.
    domain::Task<std::optional<std::string>> active_player_name() override;

private:
    LiveClientOptions options_;
};

} // namespace quorvane::infrastructure::live_client
