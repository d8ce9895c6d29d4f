#pragma once
// The screens' end-to-end tests against a statistics service stand-in in the
// test's own process (so every request it gets can be read): the stand-in
// with its CORS answers, the installation file that points the program at
// it, and the page driven through WebDriver.

#include "e2e_support.hpp"
#include "fixtures/fake_peer.hpp"

#include <functional>
#include <mutex>

namespace e2e {

using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;
using quorvane::testing::RecordedRequest;

inline std::string decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// A query parameter of the request, percent-decoded; none when absent.
inline std::optional<std::string> param(const RecordedRequest& r, std::string_view key) {
    const std::string q = "&" + r.query();
    const std::string needle = "&" + std::string(key) + "=";
    const auto at = q.find(needle);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + needle.size();
    return decode(q.substr(start, q.find('&', start) - start));
}

// One ranked solo/duo match of the player, Ahri (103) against Zed in mid:
// 7/2/9, 210 CS and 25,000 damage in 30 minutes, blue side, 30 team kills.
inline json::object match_entry(std::string match_id, std::int64_t game_creation, const char* champion, bool win) {
    json::array items{3020, 6655, 3089, 4645, 0, 0, 3340};
    json::array roster{json::object{{"championId", 103}, {"championName", "Ahri"}, {"position", "MIDDLE"}, {"teamId", 100}},
                       json::object{{"championId", 238}, {"championName", "Zed"}, {"position", "MIDDLE"}, {"teamId", 200}}};
    return {{"matchId", std::move(match_id)}, {"queueId", 420},
            {"gameCreation", game_creation}, {"gameDuration", 1800}, {"gameVersion", "15.12.690.1"},
            {"championId", 103}, {"championName", champion}, {"position", "MIDDLE"}, {"win", win},
            {"kills", 7}, {"deaths", 2}, {"assists", 9}, {"cs", 210}, {"goldEarned", 12000},
            {"totalDamageDealtToChampions", 25000}, {"visionScore", 24}, {"controlWardsPlaced", 2},
            {"items", items}, {"summonerSpells", json::array{4, 14}}, {"primaryStyle", 8100}, {"subStyle", 8300},
            {"primaryQuorvane", 8112}, {"roleBoundItem", nullptr}, {"teamKills", 30}, {"teamId", 100},
            {"roster", roster}};
}

// A player's history of `size` ranked matches, one an hour back from
// kNewest (ids EUW1_7300000000 downwards, Ahri every fourth match and
// Syndra otherwise, a loss every third), answered as the service pages it:
// at most `limit` entries (50 when not given), only those that began before
// `beforeMs` when it is given.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kNewest = 1'748'991'600'000; // 2025-06-03 23:00 UTC

inline json::array hourly_history_page(const RecordedRequest& r, int size) {
    const int limit = std::stoi(param(r, "limit").value_or("50"));
    const auto before = param(r, "beforeMs");
    json::array out;
    for (int i = 0; i < size && static_cast<int>(out.size()) < limit; ++i) {
        if (before && kNewest - i * kHour >= std::stoll(*before)) continue;
        out.push_back(match_entry("EUW1_" + std::to_string(7300000000 - i), kNewest - i * kHour,
                                  i % 4 == 0 ? "Ahri" : "Syndra", i % 3 != 0));
    }
    return out;
}

// The statistics service (and the static-data hosts) on one plain HTTP peer
// that any page origin may read.
class ServiceStandIn {
public:
    ServiceStandIn() : peer_(FakePeerOptions::plain_http()) {}

    std::string url() const { return peer_.base_url(); }

    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path_part) const {
        std::vector<RecordedRequest> out;
        for (auto& r : peer_.requests())
            if (r.method == method && r.path().find(path_part) != std::string::npos) out.push_back(r);
        return out;
    }
    void clear() { peer_.clear_requests(); }

protected:
    static FakeResponse cors(FakeResponse r) {
        r.headers.emplace_back("Access-Control-Allow-Origin", "*");
        return r;
    }
    static FakeResponse ok(const json::value& v) { return cors(FakeResponse::json(json::serialize(v))); }

    void route(const std::string& method, const std::string& path, std::function<FakeResponse(const RecordedRequest&)> h) {
        peer_.on(method, path, std::move(h));
        FakeResponse preflight = FakeResponse::with_status(204);
        preflight.headers = {{"Access-Control-Allow-Origin", "*"},
                             {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                             {"Access-Control-Allow-Headers", "Authorization, Content-Type"}};
        peer_.on("OPTIONS", path, std::move(preflight));
    }
    void json_route(const std::string& method, const std::string& path, std::function<json::value(const RecordedRequest&)> h) {
        route(method, path, [h = std::move(h)](const RecordedRequest& r) { return ok(h(r)); });
    }

    FakePeer peer_;
};

// The service, the static-data hosts and the wiki all at `url`.
inline void write_installation(const TempHome& home, const std::string& url, const std::string& token) {
    json::object settings{{"serviceBaseUrl", url},
                          {"writeToken", token},
                          {"staticData", {{"dataDragon", url}, {"communityDragon", url}, {"medals", url}, {"wiki", url}}}};
    write_installation_file(home, settings);
}

// The page, driven through WebDriver.
struct Page {
    Session& s;

    // Waits until `condition` (a page expression) holds, then gives `result`;
    // null after 20 s.
    json::value wait(const std::string& condition, const std::string& result = "true") {
        return s.execute_async("const done = arguments[arguments.length - 1]; const t0 = Date.now();"
                               "const $ = (q) => document.querySelector(q); const $$ = (q) => [...document.querySelectorAll(q)];"
                               "const text = (q) => $(q)?.textContent ?? null;"
                               "const byText = (q, t) => $$(q).find(e => e.textContent.trim() === t);"
                               "(function poll() { try { if (" + condition + ") return done(" + result + "); } catch (e) {}"
                               " if (Date.now() - t0 > 20000) return done(null); setTimeout(poll, 100); })();");
    }
    bool until(const std::string& condition) {
        auto r = wait(condition);
        return r.is_bool() && r.as_bool();
    }
    std::string where() { return std::string(s.execute("return location.pathname + location.search;").as_string()); }
    // An in-page move, as a link would make it; once the interface is up, as
    // a move before its router listens would be lost.
    void go(const std::string& path) {
        if (!until("!!$('[data-screen]')")) throw std::runtime_error("the interface did not come up");
        s.execute("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate')); return null;",
                  json::array{json::value(path)});
    }
    void click(const std::string& selector) {
        s.execute("document.querySelector(arguments[0]).click(); return null;", json::array{json::value(selector)});
    }
    void click_button(const std::string& name) {
        s.execute("[...document.querySelectorAll('button')].find(b => b.getAttribute('aria-label') === arguments[0]"
                  " || b.textContent.trim() === arguments[0]).click(); return null;",
                  json::array{json::value(name)});
    }
    // A real pointer click on the element, which counts as the user's gesture.
    void press(const std::string& selector) {
        auto el = s.call(boost::beast::http::verb::post, "/element",
                         json::object{{"using", "css selector"}, {"value", selector}});
        const std::string id(el.as_object().begin()->value().as_string());
        s.call(boost::beast::http::verb::post, "/element/" + id + "/click", json::object{});
    }
    // Real key presses into the element.
    void type(const std::string& selector, const std::string& text) {
        auto el = s.call(boost::beast::http::verb::post, "/element",
                         json::object{{"using", "css selector"}, {"value", selector}});
        const std::string id(el.as_object().begin()->value().as_string());
        s.call(boost::beast::http::verb::post, "/element/" + id + "/value", json::object{{"text", text}});
    }
    // Chooses `value` in a <select>, as the user would.
    void choose(const std::string& selector, const std::string& value) {
        s.execute("const s = document.querySelector(arguments[0]);"
                  "Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[1]);"
                  "s.dispatchEvent(new Event('change', {bubbles: true})); return null;",
                  json::array{json::value(selector), json::value(value)});
    }
    json::value js(const std::string& body) { return s.execute(body); }
    // What the page shows, for a failure's message.
    std::string text() { return json::serialize(s.execute("return location.href + '\\n' + document.body.innerText.slice(0, 3000);")); }
};

// True once `check` holds, false after 20 s.
template <class F> bool eventually(F check) {
    for (int i = 0; i < 200; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

} // namespace e2e
