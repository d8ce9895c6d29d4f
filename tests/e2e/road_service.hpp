// A statistics service stand-in in the test's own process (so every request
// it gets can be read), with one indexed player whose history holds as many
// entries as asked, and the installation settings that point the page at it.
#pragma once

#include "e2e_support.hpp"
#include "fixtures/fake_peer.hpp"

#include <mutex>

namespace road {

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;
using quorvane::testing::RecordedRequest;

// write_installation stores the token that a test passes, so a test can pass this one and compare
// it with the authorization header of a recorded request.
inline constexpr const char* kToken = "e2e-road-token-4242";
// The routes below are registered under these two ids. A profile with any other id would lead the
// page to player paths that have no handler.
inline constexpr const char* kPuuid = "cHV1aWQtcm9hZA";
inline constexpr const char* kPartialPuuid = "cGFydGllbA";
inline constexpr std::int64_t kHour = 3'600'000;
// Entry i of the history lies i hours before this time. Starting at 23:00 puts exactly 24 entries
// on the first UTC day, from 23:00 back to 00:00.
inline constexpr std::int64_t kNewest = 1'748'991'600'000; // 2025-06-03 23:00 UTC

// An absent key gives an empty optional, so each handler picks its own default.
inline std::optional<std::string> param(const RecordedRequest& r, std::string_view key) { return query_value(r.query(), key); }

// The index counts back from the newest match and fixes the id, the time and the result. For i = 3
// the id is EUW1_7299999997, the time is 20:00 UTC, and 3 % 3 == 0 makes it a loss; two of three
// matches are wins. The champion argument changes the name but not the id 103.
inline json::object history_entry(int i, const char* champion) {
    json::array items{3020, 6655, 3089, 4645, 0, 0, 3340};
    json::array roster{json::object{{"championId", 103}, {"championName", "Ahri"}, {"position", "MIDDLE"}, {"teamId", 100}},
                       json::object{{"championId", 238}, {"championName", "Zed"}, {"position", "MIDDLE"}, {"teamId", 200}}};
    // The id literal does not fit in 32 bits, so the subtraction is done in a wider type; kHour
    // being 64-bit does the same for the time below.
    return {{"matchId", "EUW1_" + std::to_string(7300000000 - i)}, {"queueId", 420},
            {"gameCreation", kNewest - i * kHour}, {"gameDuration", 1800}, {"gameVersion", "15.12.690.1"},
            {"championId", 103}, {"championName", champion}, {"position", "MIDDLE"}, {"win", i % 3 != 0},
            {"kills", 7}, {"deaths", 2}, {"assists", 9}, {"cs", 210}, {"goldEarned", 12000},
            {"totalDamageDealtToChampions", 25000}, {"visionScore", 24}, {"controlWardsPlaced", 2},
            {"items", items}, {"summonerSpells", json::array{4, 14}}, {"primaryStyle", 8100}, {"subStyle", 8300},
            {"primaryQuorvane", 8112}, {"roleBoundItem", nullptr}, {"teamKills", 30}, {"teamId", 100},
            {"roster", roster}};
}

// The record is passed in and the rest is fixed, so no win rate is sent and a reader has to derive
// it.
inline json::object rank(int wins, int losses) {
    return {{"queueType", "RANKED_SOLO_5x5"}, {"tier", "DIAMOND"}, {"division", "II"}, {"leaguePoints", 47},
            {"wins", wins}, {"losses", losses}, {"hotStreak", false}};
}

// Losses are computed, so wins must stay within games. The record inside ranks does not follow the
// aggregate: it is 150 and 131 for every profile. Pass a null crawled value for a player that was
// never indexed.
inline json::object profile(const std::string& puuid, const std::string& name, const std::string& tag, json::value crawled,
                     int games, int wins) {
    return {{"puuid", puuid}, {"gameName", name}, {"tagLine", tag}, {"region", "euw"}, {"summonerLevel", 512},
            {"profileIconId", 4568}, {"lastCrawledAt", crawled}, {"ranks", json::array{rank(150, 131)}},
            {"topMasteries", json::array()}, {"masteryScore", 1234}, {"championsPlayed", 61},
            {"aggregate", {{"gamesCount", games}, {"wins", wins}, {"losses", games - wins}, {"avgKda", 3.25},
                           {"avgCsPerMin", 7.25}, {"avgVisionScore", 24.4}, {"topChampions", json::array()}}}};
}

// The counts are totals and kp is a fraction between 0 and 1, as in the 0.61 and 0.5 used below.
inline json::object role(const char* position, int games, int wins, int kills, int deaths, int assists, double kp) {
    return {{"position", position}, {"games", games}, {"wins", wins}, {"kills", kills}, {"deaths", deaths},
            {"assists", assists}, {"avgCsPerMin", 6.5}, {"avgVisionScore", 30}, {"avgDamagePerMinute", 600},
            {"avgKillParticipation", kp}};
}

// The statistics service (and the static-data hosts) on one plain HTTP peer
// that any page origin may read.
class Service {
public:
    // peer_ is the first member and the peer speaks plain HTTP. A request goes from the peer to
    // the handler registered here, and the result usually passes through ok, which turns it into
    // JSON and adds the header that lets a page of another origin read it.
    Service() : peer_(FakePeerOptions{.tls = false}) {
        json_route("GET", "/v1/seasons", [](const RecordedRequest&) {
            return json::value(json::array{
                json::object{{"code", "S2025_1"}, {"label", "Saison 2025 — split 1"}, {"startAt", 1}, {"endAt", 2}, {"isCurrent", false}},
                json::object{{"code", "S2025_2"}, {"label", "Saison 2025 — split 2"}, {"startAt", 2}, {"endAt", nullptr}, {"isCurrent", true}}});
        });
        json_route("GET", "/api/versions", [](const RecordedRequest&) { return json::value(json::array{"15.12.1"}); });
        // The second player has no games and no rank, which gives a reader the empty case beside
        // the ordinary one of 7 wins in 10.
        route("GET", "/v1/recent-targets", [this](const RecordedRequest&) {
            return ok(json::array{
                json::object{{"puuid", "cmVjZW50LTE"}, {"gameName", "Lointain"}, {"tagLine", "EUW"}, {"lastCrawledAt", 1},
                             {"gamesIndexed", 10}, {"wins", 7}, {"losses", 3}, {"soloRank", rank(7, 3)}},
                json::object{{"puuid", "cmVjZW50LTI"}, {"gameName", "Vide"}, {"tagLine", "000"}, {"lastCrawledAt", 1},
                             {"gamesIndexed", 0}, {"wins", 0}, {"losses", 0}, {"soloRank", nullptr}}});
        });
        route("GET", "/v1/profile/by-riot-id", [this](const RecordedRequest& r) {
            std::lock_guard lock(mutex_);
            // The map compares the whole "name#tag" text with case, and a missing riotId turns
            // into the empty key.
            const auto found = profiles_.find(param(r, "riotId").value_or(""));
            if (found == profiles_.end()) return FakeResponse::json(R"({"error":"not found"})", 404);
            return ok(found->second);
        });
        const std::string p = std::string("/v1/players/") + kPuuid;
        // The second role is spelled in lower case and has no deaths, so a reader must cope with
        // both the case and a division by zero.
        route("GET", p + "/role-stats", [this](const RecordedRequest&) {
            return ok(json::array{role("MIDDLE", 300, 160, 2100, 900, 2500, 0.61), role("jungle", 10, 6, 20, 0, 30, 0.5)});
        });
        route("GET", p + "/champion-stats", [this](const RecordedRequest&) {
            json::array rows;
            // i lowers the games from 40 to 34, so the rows come in order of games and none tie.
            for (int i = 0; i < 7; ++i)
                rows.push_back(json::object{{"championId", 100 + i}, {"championName", "Champ" + std::to_string(i)},
                                            {"games", 40 - i}, {"wins", 22}, {"kills", 200}, {"deaths", 100},
                                            {"assists", 300}, {"avgCsPerMin", 7.5}, {"avgDamage", 20000},
                                            {"avgVision", 20}, {"avgKillParticipation", 0.6}});
            return ok(rows);
        });
        route("GET", p + "/performance-stats", [this](const RecordedRequest&) {
            return ok(json::object{{"gamesCount", 300}, {"pentaKills", 0}, {"quadraKills", 0}, {"tripleKills", 1},
                                   {"doubleKills", 9}, {"firstBloodKills", 3}, {"firstBloodAssists", 2},
                                   {"firstTowerKills", 1}, {"avgKillParticipation", 0.634}, {"avgSoloKills", 1},
                                   {"avgDamagePerMinute", 700}, {"avgGoldPerMinute", 400}, {"magicDamageShare", 0.5},
                                   {"physicalDamageShare", 0.4}, {"trueDamageShare", 0.1}, {"avgPings", 3},
                                   {"avgControlWards", 2}});
        });
        route("GET", p + "/activity-timeline", [this](const RecordedRequest&) {
            return ok(json::object{{"heatmap", json::array()}, {"currentStreak", {{"isWinStreak", true}, {"length", 2}}},
                                   {"lpHistory", json::array()}, {"totalPlaySeconds", 0}, {"dailyPlaySeconds", json::array()}});
        });
        // The lock is taken inside history, not here; taking it in both places would lock one
        // std::mutex twice on the same thread.
        route("GET", p + "/match-history", [this](const RecordedRequest& r) { return ok(history(r)); });
        route("GET", std::string("/v1/players/") + kPartialPuuid + "/match-history",
              [this](const RecordedRequest&) { return ok(json::array()); });
        // The 754 seconds equal 12 minutes and 34 seconds. The second participant has neither name
        // nor tag, so a reader has just the id to show.
        route("GET", std::string("/v1/spectator/by-puuid/") + kPuuid, [this](const RecordedRequest&) {
            json::array players{
                json::object{{"puuid", kPuuid}, {"gameName", "Zéphyr"}, {"tagLine", "EUW"}, {"teamId", 100}, {"championId", 103}, {"lastCrawledAt", 1}},
                json::object{{"puuid", "bmFtZWxlc3MtcGxheWVy"}, {"gameName", nullptr}, {"tagLine", nullptr}, {"teamId", 200}, {"championId", 238}, {"lastCrawledAt", nullptr}}};
            return ok(json::object{{"gameStartTime", 0}, {"gameLength", 754}, {"queueId", 420}, {"participants", players}});
        });
        route("POST", "/v1/profile/refresh", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            // A failure returns here, before the profiles are touched, and still carries the
            // cross-origin header so that the page can read the status.
            if (refresh_status_ != 200) return cors(FakeResponse::json(R"({"error":"busy"})", refresh_status_));
            // Stored before the answer is sent, so a profile read that follows the refresh sees
            // them. The pending map stays filled and applies again at the next success.
            for (auto& [k, v] : on_refresh_) profiles_[k] = v;
            return cors(FakeResponse::json(json::serialize(refresh_answer_)));
        });
    }

    unsigned short port() const { return peer_.port(); }
    std::string url() const { return peer_.base_url(); }

    // Replaces a profile with the same key; the spelling has to match the riotId that the page
    // sends.
    void set_profile(const std::string& riot_id, json::object p) {
        std::lock_guard lock(mutex_);
        profiles_[riot_id] = std::move(p);
    }
    // The answer of the next refreshes, and the profiles that appear with them.
    void set_refresh(unsigned status, json::object answer, std::map<std::string, json::object> appear = {}) {
        // Status, answer and profiles change under one lock, so a refresh sees either the old set
        // or the new one. A call without appear drops the profiles left by an earlier call.
        std::lock_guard lock(mutex_);
        refresh_status_ = status;
        refresh_answer_ = std::move(answer);
        on_refresh_ = std::move(appear);
    }
    void set_history_size(int n) {
        std::lock_guard lock(mutex_);
        history_size_ = n;
    }

    // The method must match exactly, the path just has to contain the given part, so
    // "/match-history" finds the requests of any player. Asking for POST leaves out the OPTIONS
    // preflights. The result is a copy that later requests do not change.
    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path_part) const {
        std::vector<RecordedRequest> out;
        for (auto& r : peer_.requests())
            if (r.method == method && r.path().find(path_part) != std::string::npos) out.push_back(r);
        return out;
    }
    // Forgets the recorded requests; profiles, refresh answer and history size stay as set.
    void clear() { peer_.clear_requests(); }

private:
    // Without this header the browser keeps the answer from the page's script. The response is
    // taken by value, so the caller's own is left alone.
    static FakeResponse cors(FakeResponse r) {
        r.headers.emplace_back("Access-Control-Allow-Origin", "*");
        return r;
    }
    static FakeResponse ok(const json::value& v) { return cors(FakeResponse::json(json::serialize(v))); }

    // Registers the handler and, for the same path, the OPTIONS answer. A browser asks with
    // OPTIONS first when a request carries Authorization or a JSON content type, and would not
    // send the real one without a good reply.
    void route(const std::string& method, const std::string& path, std::function<FakeResponse(const RecordedRequest&)> h) {
        peer_.on(method, path, std::move(h));
        FakeResponse preflight = FakeResponse::with_status(204);
        // Authorization is listed by name because the "*" wildcard does not cover that header.
        preflight.headers = {{"Access-Control-Allow-Origin", "*"},
                             {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                             {"Access-Control-Allow-Headers", "Authorization, Content-Type"}};
        peer_.on("OPTIONS", path, std::move(preflight));
    }
    // For handlers that succeed with a plain value. The handler is moved into the wrapper, which
    // lives as long as the route; ok is static, so the wrapper needs no this.
    void json_route(const std::string& method, const std::string& path, std::function<json::value(const RecordedRequest&)> h) {
        route(method, path, [h = std::move(h)](const RecordedRequest& r) { return ok(h(r)); });
    }

    // Walks from the newest match to the oldest and reads just limit and beforeMs; other
    // parameters do not change the result. With 120 matches the first page is 0 to 49. Passing the
    // time of entry 49 gives 50 to 99, and the time of entry 99 gives the last 20.
    json::array history(const RecordedRequest& r) {
        std::lock_guard lock(mutex_);
        // Without a limit a page has 50 entries. A limit that is not a number makes std::stoi
        // throw.
        const int limit = std::stoi(param(r, "limit").value_or("50"));
        const auto before = param(r, "beforeMs");
        json::array out;
        for (int i = 0; i < history_size_ && static_cast<int>(out.size()) < limit; ++i) {
            // The bound is exclusive: the match at exactly beforeMs is skipped, so the last entry
            // of one page is not repeated on the next.
            if (before && kNewest - i * kHour >= std::stoll(*before)) continue;
            // Entries 0, 4, 8 and so on are named "Ahri" and the others "Syndra", so a list mixes
            // two names in a fixed pattern.
            out.push_back(history_entry(i, i % 4 == 0 ? "Ahri" : "Syndra"));
        }
        return out;
    }

    FakePeer peer_;
    // Guards the fields declared after it, which tests change while handlers read them.
    mutable std::mutex mutex_;
    std::map<std::string, json::object> profiles_;
    // Until set_refresh is called, a refresh succeeds with the answer below and adds no profile.
    unsigned refresh_status_ = 200;
    json::object refresh_answer_{{"gameName", "Name"}, {"tagLine", "EUW"}};
    std::map<std::string, json::object> on_refresh_;
    int history_size_ = 0;
};

// The static-data hosts get the same address as the statistics service, so those requests also
// arrive at this peer and not at public hosts. Call it before the program starts, with a service
// that outlives the session; an empty token gives an installation without one.
inline void write_installation(const TempHome& home, const Service& service, const std::string& token) {
    json::object settings{{"serviceBaseUrl", service.url()},
                          {"writeToken", token},
                          {"staticData", {{"dataDragon", service.url()}, {"communityDragon", service.url()},
                                          {"medals", service.url()}, {"wiki", service.url()}}}};
    write_installation_file(home, settings);
}

} // namespace road
