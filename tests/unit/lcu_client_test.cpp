// The League client over its local HTTPS API: the shared loopback client,
// lcu_get / lcu_post, the current summoner and the gameflow session, against
// the fake peer with a lockfile in a temporary LOCALAPPDATA.

#include "infrastructure/http_common/status.hpp"
#include "infrastructure/lcu/adapter.hpp"
#include "infrastructure/lcu/client.hpp"
#include "infrastructure/lcu/gameflow.hpp"
#include "infrastructure/lcu/summoner.hpp"
#include "infrastructure/loopback_https/client.hpp"
#include "base/runtime.hpp"

#include "base/unicode.hpp"
#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"
#include "standalone_peer.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include "peer_test_support.hpp"

#include <chrono>
#include <future>

using namespace std::chrono_literals;
using quorvane::domain::CurrentSummonerInfo;
using quorvane::domain::DomainError;
using quorvane::domain::GameflowSession;
using quorvane::infrastructure::http_common::reason_phrase;
using quorvane::base::utf8_lossy;
using quorvane::infrastructure::lcu::CurrentSummonerDto;
using quorvane::infrastructure::lcu::GameflowSessionDto;
using quorvane::infrastructure::lcu::LcuAdapter;
using quorvane::infrastructure::lcu::LcuDeadlines;
using quorvane::infrastructure::lcu::lcu_get;
using quorvane::infrastructure::lcu::lcu_post;
using quorvane::infrastructure::lcu::Lockfile;
using quorvane::infrastructure::lcu::session_from_dto;
using quorvane::infrastructure::lcu::summoner_from_dto;
using quorvane::base::run_sync;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;
using quorvane::testing::ScopedLocalAppData;

using quorvane::testing::error_text;
using quorvane::testing::refused_port;
using quorvane::testing::starts_with;

namespace {


// --- reason phrases and lossy text -----------------------------------------------

TEST(ReasonPhrase, KnownAndUnknownCodes) {
    const std::pair<unsigned, std::string_view> table[] = {
        {200, "OK"}, {204, "No Content"}, {301, "Moved Permanently"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {404, "Not Found"}, {418, "I'm a teapot"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {503, "Service Unavailable"}, {0, "<unknown status code>"},
        {299, "<unknown status code>"}, {599, "<unknown status code>"}, {1000, "<unknown status code>"},
    };
    for (const auto& [code, phrase] : table) EXPECT_EQ(reason_phrase(code), phrase) << code;
}

TEST(Utf8Lossy, OneReplacementPerMaximalSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> table[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + R + "b"},
        {"\x80\x80", R + R},                           // lone continuation bytes, one each
        {"\xC3", R},                                   // truncated at the end
        {"\xE2\x82", R},                               // a truncated 3-byte form is one subpart
        {"\xE2\x82" "A", R + "A"},                     // and the byte after it is kept
        {"\xF0\x9F\x98", R},
        {"\xC0\xAF", R + R},                           // overlong: C0 is never valid
        {"\xE0\x80\xAF", R + R + R},                   // E0 80: 80 is outside A0..BF
        {"\xED\xA0\x80", R + R + R},                   // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},           // above U+10FFFF
        {"\xF5\x80", R + R},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    };
    for (const auto& [in, out] : table) EXPECT_EQ(utf8_lossy(in), out) << ::testing::PrintToString(in);
}

// --- the shared loopback client -----------------------------------------------------

TEST(LoopbackClient, BasicAuthorizationValue) {
    using quorvane::infrastructure::loopback::basic_authorization_value;
    EXPECT_EQ(basic_authorization_value("riot", "fake-lcu-password"), quorvane::testing::basic_authorization("riot", "fake-lcu-password"));
    EXPECT_EQ(basic_authorization_value("riot", ""), "Basic cmlvdDo=");
    EXPECT_EQ(basic_authorization_value("riot", "a"), "Basic cmlvdDph");
    EXPECT_EQ(basic_authorization_value("riot", "ab"), "Basic cmlvdDphYg==");
}

TEST(LoopbackClient, AcceptsASelfSignedPeerAndTellsTheStage) {
    using namespace quorvane::infrastructure::loopback;
    FakePeerOptions options;
    options.identity = quorvane::testing::TestCertificateAuthority::self_signed_leaf();
    FakePeer peer(options);
    peer.on("GET", "/ok", FakeResponse::json(R"({"x":1})"));
    peer.on("GET", "/late-head", FakeResponse::json("{}").delay_head(8s));
    peer.on("GET", "/stalled-body", FakeResponse::json(R"({"x":"yyyyyyyy"})").stall_body(4));

    const LoopbackHttpsClient client(peer.port(), 10s);
    const LoopbackHttpsClient impatient(peer.port(), 1500ms);
    auto ok = run_sync([&]() -> boost::asio::awaitable<std::expected<std::string, Failure>> {
        auto r = co_await client.send(LoopbackRequest::get("/ok"));
        if (!r) co_return std::unexpected(r.error());
        EXPECT_EQ(r->status(), 200u);
        EXPECT_EQ(r->header("content-type"), "application/json");
        co_return co_await r->read_body();
    }());
    ASSERT_TRUE(ok.has_value()) << ok.error().message;
    EXPECT_EQ(*ok, R"({"x":1})");
    EXPECT_EQ(peer.last_request()->header("host"), "127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_FALSE(peer.last_request()->header("authorization").has_value());

    auto late = run_sync(impatient.send(LoopbackRequest::get("/late-head")));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().stage, Stage::BeforeHead);
    EXPECT_NE(late.error().message.find("timed out"), std::string::npos) << late.error().message;

    auto stalled = run_sync([&]() -> boost::asio::awaitable<std::expected<std::string, Failure>> {
        auto r = co_await impatient.send(LoopbackRequest::get("/stalled-body"));
        if (!r) co_return std::unexpected(r.error());
        co_return co_await r->read_body();
    }());
    ASSERT_FALSE(stalled.has_value());
    EXPECT_EQ(stalled.error().stage, Stage::Body);

    const LoopbackHttpsClient nobody(refused_port(), 400ms);
    auto refused = run_sync(nobody.send(LoopbackRequest::get("/")));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().stage, Stage::BeforeHead);
}

TEST(LoopbackClient, SkipsInterimAnswersAndNeverTrustsTheAnnouncedLength) {
    using namespace quorvane::infrastructure::loopback;
    FakePeerOptions options;
    options.identity = quorvane::testing::TestCertificateAuthority::self_signed_leaf();
    FakePeer peer(options);
    peer.on("GET", "/interim", FakeResponse::json(R"({"x":1})").after_interim(100));
    peer.on("GET", "/lying", FakeResponse::json("{}").header("Content-Length", "60000000").drop_body(2));
    const LoopbackHttpsClient client(peer.port(), 10s);
    auto read = [&](std::string path) {
        return run_sync([&]() -> boost::asio::awaitable<std::expected<std::string, Failure>> {
            auto r = co_await client.send(LoopbackRequest::get(path));
            if (!r) co_return std::unexpected(r.error());
            EXPECT_EQ(r->status(), 200u);
            co_return co_await r->read_body();
        }());
    };
    auto interim = read("/interim");
    ASSERT_TRUE(interim.has_value()) << interim.error().message;
    EXPECT_EQ(*interim, R"({"x":1})");
    auto lying = read("/lying");
    ASSERT_FALSE(lying.has_value());
    EXPECT_EQ(lying.error().stage, Stage::Body);
}

// --- lcu_get / lcu_post ---------------------------------------------------------------

class LcuRequests : public ::testing::Test {
protected:
    // Generous deadlines where an answer is expected; short ones where the
    // peer stalls (its stalls are much longer).
    static constexpr LcuDeadlines kGenerous{10s, 10s};
    static constexpr LcuDeadlines kShort{1500ms, 1500ms};

    Lockfile lockfile() const { return Lockfile{peer.password(), peer.port()}; }

    template <class T = boost::json::value>
    quorvane::domain::Result<std::optional<T>> get(std::string path) {
        return run_sync(lcu_get<T>(lockfile(), std::move(path), kGenerous.get));
    }
    quorvane::domain::Result<quorvane::domain::Unit> post(std::string path, boost::json::value body) {
        return run_sync(lcu_post(lockfile(), std::move(path), std::move(body), kGenerous.post));
    }
    template <class T = boost::json::value>
    quorvane::domain::Result<std::optional<T>> impatient_get(std::string path) {
        return run_sync(lcu_get<T>(lockfile(), std::move(path), kShort.get));
    }
    quorvane::domain::Result<quorvane::domain::Unit> impatient_post(std::string path, boost::json::value body) {
        return run_sync(lcu_post(lockfile(), std::move(path), std::move(body), kShort.post));
    }

    FakePeer peer;
};

TEST_F(LcuRequests, SendsBasicAuthAndCompactJson) {
    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json(R"({"puuid":"p"})"));
    peer.on("POST", "/lol-replays/v1/rofls/7/download", FakeResponse::with_status(204));

    auto got = get<CurrentSummonerDto>("/lol-summoner/v1/current-summoner");
    ASSERT_TRUE(got.has_value()) << error_text(got.error());
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ((*got)->puuid, "p");
    auto get_request = peer.last_request();
    ASSERT_TRUE(get_request);
    EXPECT_EQ(get_request->method, "GET");
    EXPECT_EQ(get_request->target, "/lol-summoner/v1/current-summoner");
    EXPECT_EQ(get_request->header("authorization"), "Basic cmlvdDpmYWtlLWxjdS1wYXNzd29yZA==");
    EXPECT_FALSE(get_request->header("content-type").has_value());

    boost::json::object body;
    body["componentType"] = "replay-button_match-history";
    body["n"] = 1;
    auto posted = post("/lol-replays/v1/rofls/7/download", body);
    ASSERT_TRUE(posted.has_value()) << error_text(posted.error());
    auto post_request = peer.last_request();
    ASSERT_TRUE(post_request);
    EXPECT_EQ(post_request->method, "POST");
    EXPECT_EQ(post_request->header("content-type"), "application/json");
    EXPECT_EQ(post_request->header("authorization"), "Basic cmlvdDpmYWtlLWxjdS1wYXNzd29yZA==");
    EXPECT_EQ(post_request->body, R"({"componentType":"replay-button_match-history","n":1})");
}

TEST_F(LcuRequests, AnEmptyPasswordIsStillSent) {
    peer.on("GET", "/x", FakeResponse::json("{}"));
    auto got = run_sync(lcu_get<boost::json::value>(Lockfile{"", peer.port()}, "/x", kGenerous.get));
    ASSERT_TRUE(got.has_value()) << error_text(got.error());
    EXPECT_EQ(peer.last_request()->header("authorization"), "Basic cmlvdDo=");
}

TEST_F(LcuRequests, StatusOutcomes) {
    peer.on("GET", "/missing", FakeResponse::json(R"({"errorCode":"RPC_ERROR","httpStatus":404,"message":"No current summoner"})", 404));
    peer.on("GET", "/broken", FakeResponse::text("boom", 500));
    peer.on("GET", "/empty", FakeResponse::with_status(204));
    peer.on("GET", "/odd", FakeResponse::text("bad \xFF bytes", 599));
    peer.on("GET", "/moved", FakeResponse::with_status(302).header("Location", "https://example.com/elsewhere"));
    peer.on("GET", "/trailing", FakeResponse::json(R"({"a":1} x)"));
    peer.on("POST", "/missing", FakeResponse::json(R"({"message":"no such replay"})", 404));
    peer.on("POST", "/broken", FakeResponse::text("", 503));

    auto missing = get("/missing");
    ASSERT_TRUE(missing.has_value()) << error_text(missing.error());
    EXPECT_FALSE(missing->has_value());

    auto broken = get("/broken");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(error_text(broken.error()), "LCU 500 Internal Server Error: boom");

    auto empty = get("/empty");
    ASSERT_FALSE(empty.has_value());
    EXPECT_TRUE(starts_with(error_text(empty.error()), "LCU JSON: ")) << error_text(empty.error());
    EXPECT_GT(error_text(empty.error()).size(), std::string("LCU JSON: ").size());

    auto odd = get("/odd");
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(error_text(odd.error()), "LCU 599 <unknown status code>: bad \xEF\xBF\xBD bytes");

    // No redirect is followed: a 3xx is an answer like any other.
    auto moved = get("/moved");
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(error_text(moved.error()), "LCU 302 Found: ");
    EXPECT_EQ(peer.request_count(), 5u);

    auto trailing = get("/trailing");
    ASSERT_FALSE(trailing.has_value());
    EXPECT_TRUE(starts_with(error_text(trailing.error()), "LCU JSON: ")) << error_text(trailing.error());

    auto post_missing = post("/missing", boost::json::object{});
    ASSERT_FALSE(post_missing.has_value());
    EXPECT_EQ(error_text(post_missing.error()), R"(LCU POST 404 Not Found: {"message":"no such replay"})");

    auto post_broken = post("/broken", nullptr);
    ASSERT_FALSE(post_broken.has_value());
    EXPECT_EQ(error_text(post_broken.error()), "LCU POST 503 Service Unavailable: ");
    EXPECT_EQ(peer.last_request()->body, "null");
}

TEST_F(LcuRequests, DeadlinesTellTheHeadFromTheBody) {
    peer.on("GET", "/late-head", FakeResponse::json(R"({"puuid":"p"})").delay_head(8s));
    peer.on("GET", "/stalled-body", FakeResponse::json(R"({"puuid":"pppppppp"})").stall_body(5));
    peer.on("GET", "/stalled-error", FakeResponse::text("partial error text", 500).stall_body(7));
    peer.on("POST", "/late-head", FakeResponse::json("{}").delay_head(8s));
    // A 2xx to a POST is success without its body being read.
    peer.on("POST", "/stalled-body", FakeResponse::json(R"({"ok":true})").stall_body(2));

    auto late = impatient_get("/late-head");
    ASSERT_FALSE(late.has_value());
    EXPECT_TRUE(starts_with(error_text(late.error()), "LCU request: ")) << error_text(late.error());

    auto stalled = impatient_get("/stalled-body");
    ASSERT_FALSE(stalled.has_value());
    EXPECT_TRUE(starts_with(error_text(stalled.error()), "LCU JSON: ")) << error_text(stalled.error());

    // An error body that does not arrive counts as empty text.
    auto stalled_error = impatient_get("/stalled-error");
    ASSERT_FALSE(stalled_error.has_value());
    EXPECT_EQ(error_text(stalled_error.error()), "LCU 500 Internal Server Error: ");

    auto post_late = impatient_post("/late-head", boost::json::object{});
    ASSERT_FALSE(post_late.has_value());
    EXPECT_TRUE(starts_with(error_text(post_late.error()), "LCU request: ")) << error_text(post_late.error());

    auto post_stalled = impatient_post("/stalled-body", boost::json::object{});
    EXPECT_TRUE(post_stalled.has_value()) << error_text(post_stalled.error());
}

TEST_F(LcuRequests, ARefusedPortIsARequestFailureWithoutThePassword) {
    const Lockfile stale{"hunter2-secret", refused_port()};
    auto got = run_sync(lcu_get<boost::json::value>(stale, "/lol-summoner/v1/current-summoner", kShort.get));
    ASSERT_FALSE(got.has_value());
    const std::string text = error_text(got.error());
    EXPECT_TRUE(starts_with(text, "LCU request: ")) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find(quorvane::testing::base64_encode("riot:hunter2-secret")), std::string::npos) << text;

    auto posted = run_sync(lcu_post(stale, "/x", boost::json::object{}, kShort.post));
    ASSERT_FALSE(posted.has_value());
    EXPECT_TRUE(starts_with(error_text(posted.error()), "LCU request: ")) << error_text(posted.error());
    EXPECT_EQ(error_text(posted.error()).find("hunter2"), std::string::npos);
}

// --- records and rules ----------------------------------------------------------------

struct NameCase {
    const char* name;
    std::string game_name, tag_line, display_name;
    std::string want_game_name, want_tag_line;
};

TEST(SummonerNameRule, Table) {
    const NameCase cases[] = {
        {"riot_id", "Nova", "EUW", "ignored#X", "Nova", "EUW"},
        {"game_name_with_empty_tag", "Nova", "", "Other#TAG", "Nova", ""},
        {"display_split", "", "", "Nova#EUW", "Nova", "EUW"},
        {"split_at_first_hash", "", "", "A#B#C", "A", "B#C"},
        {"no_hash", "", "", "Solo", "Solo", ""},
        {"leading_hash", "", "", "#X", "", "X"},
        {"trailing_hash", "", "", "Y#", "Y", ""},
        {"answer_tag_ignored", "", "EUW", "Solo", "Solo", ""},
        {"all_empty", "", "", "", "", ""},
        {"nothing_trimmed", " Nova ", " EUW ", "", " Nova ", " EUW "},
    };
    for (const auto& c : cases) {
        CurrentSummonerDto dto;
        dto.puuid = "puuid-1";
        dto.game_name = c.game_name;
        dto.tag_line = c.tag_line;
        dto.display_name = c.display_name;
        dto.summoner_level = 31;
        dto.profile_icon_id = 4;
        const CurrentSummonerInfo info = summoner_from_dto(dto);
        EXPECT_EQ(info, (CurrentSummonerInfo{"puuid-1", c.want_game_name, c.want_tag_line, 31, 4})) << c.name;
    }
}

TEST(SummonerAnswer, DecodingRules) {
    auto only_puuid = quorvane::json::from_text<CurrentSummonerDto>(R"({"puuid":"p"})");
    ASSERT_TRUE(only_puuid.has_value());
    EXPECT_EQ(summoner_from_dto(*only_puuid), (CurrentSummonerInfo{"p", "", "", 0, 0}));

    for (const char* bad : {R"({"gameName":"Nova"})", R"({"puuid":null})", R"({"puuid":"p","summonerLevel":30.0})",
                            R"({"puuid":"p","gameName":null})", R"({"puuid":"p","profileIconId":"4"})",
                            R"({"puuid":"p","puuid":"q"})", R"([])"}) {
        EXPECT_FALSE(quorvane::json::from_text<CurrentSummonerDto>(bad).has_value()) << bad;
    }
}

struct SessionCase {
    const char* name;
    std::string body;
    std::optional<GameflowSession> want; // none: undecodable
};

TEST(GameflowAnswer, GameDataTable) {
    const SessionCase cases[] = {
        {"game_id", R"({"phase":"InProgress","gameData":{"gameId":42}})", GameflowSession{"InProgress", 42}},
        {"large_game_id", R"({"phase":"InProgress","gameData":{"gameId":7012345678901}})", GameflowSession{"InProgress", 7012345678901}},
        {"game_data_null", R"({"phase":"Lobby","gameData":null})", GameflowSession{"Lobby", std::nullopt}},
        {"game_data_absent", R"({"phase":"None"})", GameflowSession{"None", std::nullopt}},
        {"game_data_empty", R"({"phase":"ChampSelect","gameData":{}})", GameflowSession{"ChampSelect", std::nullopt}},
        {"game_id_zero", R"({"phase":"ChampSelect","gameData":{"gameId":0}})", GameflowSession{"ChampSelect", std::nullopt}},
        {"game_id_negative", R"({"phase":"EndOfGame","gameData":{"gameId":-3}})", GameflowSession{"EndOfGame", std::nullopt}},
        {"extra_keys", R"({"phase":"InProgress","map":{"id":11},"gameData":{"gameId":5,"queue":{"id":420}},"x":[1,{"phase":1}]})",
         GameflowSession{"InProgress", 5}},
        {"phase_kept_as_is", R"({"phase":"inprogress "})", GameflowSession{"inprogress ", std::nullopt}},
        {"game_id_null", R"({"phase":"InProgress","gameData":{"gameId":null}})", std::nullopt},
        {"game_id_float", R"({"phase":"InProgress","gameData":{"gameId":42.0}})", std::nullopt},
        {"game_id_string", R"({"phase":"InProgress","gameData":{"gameId":"42"}})", std::nullopt},
        {"game_data_array_of_wrong_type", R"({"phase":"InProgress","gameData":[null]})", std::nullopt},
        {"phase_missing", R"({"gameData":{"gameId":42}})", std::nullopt},
        {"phase_null", R"({"phase":null})", std::nullopt},
        {"phase_twice", R"({"phase":"Lobby","phase":"InProgress"})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto dto = quorvane::json::from_text<GameflowSessionDto>(c.body);
        if (!c.want) {
            EXPECT_FALSE(dto.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(dto.has_value()) << c.name << ": " << dto.error().to_string();
        EXPECT_EQ(session_from_dto(std::move(*dto)), *c.want) << c.name;
    }
}

TEST(CurrentSummonerInfoJson, KeysInOrderAndStrictReadBack) {
    const CurrentSummonerInfo info{"p-1", "Nova", "EUW", 287, 5367};
    EXPECT_EQ(quorvane::json::to_text(info),
              R"({"puuid":"p-1","gameName":"Nova","tagLine":"EUW","summonerLevel":287,"profileIconId":5367})");
    EXPECT_EQ(quorvane::json::to_text(std::optional<CurrentSummonerInfo>{}), "null");

    auto back = quorvane::json::from_value<CurrentSummonerInfo>(boost::json::parse(quorvane::json::to_text(info)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, info);
    auto array_form = quorvane::json::from_value<CurrentSummonerInfo>(boost::json::parse(R"(["p-1","Nova","EUW",287,5367])"));
    ASSERT_TRUE(array_form.has_value());
    EXPECT_EQ(*array_form, info);

    auto missing = quorvane::json::from_value<CurrentSummonerInfo>(
        boost::json::parse(R"({"puuid":"p","gameName":"a","tagLine":"b","summonerLevel":1})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().to_string().find("profileIconId"), std::string::npos) << missing.error().to_string();
    auto wrong = quorvane::json::from_value<CurrentSummonerInfo>(boost::json::parse("7"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_NE(wrong.error().to_string().find("struct CurrentSummonerInfo"), std::string::npos) << wrong.error().to_string();
}

// --- LcuAdapter through the lockfile ---------------------------------------------------

// The answers in the shape the League client sends them: many keys the
// program does not read, nested objects, nested keys named like read ones.
constexpr std::string_view kRealCurrentSummoner = R"({
  "accountId": 2345678901234567,
  "displayName": "",
  "gameName": "Nova Lumière",
  "internalName": "",
  "nameChangeFlag": false,
  "percentCompleteForNextLevel": 42,
  "privacy": "PUBLIC",
  "profileIconId": 5367,
  "puuid": "3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60",
  "rerollPoints": {"currentPoints": 250, "maxRolls": 2, "numberOfRolls": 0, "pointsCostToRoll": 250, "pointsToReroll": 0},
  "summonerId": 123456789,
  "summonerLevel": 287,
  "tagLine": "EUW",
  "unnamed": false,
  "xpSinceLastLevel": 1234,
  "xpUntilNextLevel": 2880
})";

constexpr std::string_view kRealGameflowSession = R"({
  "gameClient": {"observerServerIp": "", "observerServerPort": 0, "running": true,
                 "serverIp": "192.0.2.10", "serverPort": 7151, "visible": false},
  "gameData": {
    "gameId": 7012345678,
    "gameName": "",
    "isCustomGame": false,
    "password": "",
    "playerChampionSelections": [
      {"championId": 103, "selectedSkinIndex": 0, "spell1Id": 4, "spell2Id": 14,
       "summonerInternalName": "", "puuid": "3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60"}
    ],
    "queue": {
      "allowablePremadeSizes": [1, 2], "areFreeChampionsAllowed": true, "category": "PvP",
      "description": "Ranked Solo/Duo", "gameMode": "CLASSIC",
      "gameTypeConfig": {"allowTrades": true, "banMode": "StandardBanStrategy", "banTimerDuration": 30,
                         "id": 6, "maxAllowableBans": 10, "name": "GAME_CFG_DRAFT_TOURNAMENT",
                         "pickMode": "TournamentPickStrategy", "postPickTimerDuration": 11},
      "id": 420, "isRanked": true, "mapId": 11, "maximumParticipantListSize": 1, "minLevel": 30,
      "queueRewards": {"isChampionPointsEnabled": true, "isIpEnabled": true, "isXpEnabled": true, "partySizeIpRewards": []},
      "spectatorEnabled": true, "type": "RANKED_SOLO_5x5"
    },
    "spectatorsAllowed": false,
    "teamOne": [{"championId": 103, "puuid": "3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60", "selectedPosition": "MIDDLE",
                 "selectedRole": "", "summonerId": 123456789, "teamParticipantId": 1}],
    "teamTwo": []
  },
  "gameDodge": {"dodgeIds": [], "phase": "None", "state": "Invalid"},
  "map": {"assets": {"game-select-icon-active": "lol-game-data/assets/content/src/LeagueClient/GameModeAssets/Classic_SRU/img/game-select-icon-active.png"},
          "categorizedContentBundles": {}, "description": "", "gameMode": "CLASSIC", "gameModeName": "League of Legends",
          "id": 11, "isRGM": false, "mapStringId": "SR", "name": "Summoner's Rift",
          "perPositionDisallowedSummonerSpells": {}, "properties": {"suppressRunesMasteriesPerks": false}},
  "phase": "InProgress"
})";

class LcuAdapterTest : public ::testing::Test {
protected:
    LcuAdapter adapter{LcuDeadlines{10s, 10s}};
    ScopedLocalAppData appdata;
    FakePeer peer;
};

TEST_F(LcuAdapterTest, NoLockfileGivesNothingAndSendsNothing) {
    auto summoner = run_sync(adapter.current_summoner());
    ASSERT_TRUE(summoner.has_value()) << error_text(summoner.error());
    EXPECT_FALSE(summoner->has_value());
    auto session = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(session.has_value()) << error_text(session.error());
    EXPECT_FALSE(session->has_value());
    EXPECT_EQ(peer.request_count(), 0u);
}

TEST_F(LcuAdapterTest, ReadsTheRealShapes) {
    appdata.write_lockfile(peer);
    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json(std::string(kRealCurrentSummoner)));
    peer.on("GET", "/lol-gameflow/v1/session", FakeResponse::json(std::string(kRealGameflowSession)));

    auto summoner = run_sync(adapter.current_summoner());
    ASSERT_TRUE(summoner.has_value()) << error_text(summoner.error());
    ASSERT_TRUE(summoner->has_value());
    EXPECT_EQ(**summoner, (CurrentSummonerInfo{"3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60", "Nova Lumière", "EUW", 287, 5367}));

    auto session = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(session.has_value()) << error_text(session.error());
    ASSERT_TRUE(session->has_value());
    EXPECT_EQ(**session, (GameflowSession{"InProgress", 7012345678}));

    for (const auto& r : peer.requests())
        EXPECT_EQ(r.header("authorization"), quorvane::testing::basic_authorization("riot", peer.password())) << r.target;
}

TEST_F(LcuAdapterTest, DisplayNameFallbackEndToEnd) {
    appdata.write_lockfile(peer);
    peer.on("GET", "/lol-summoner/v1/current-summoner",
            FakeResponse::json(R"({"puuid":"p","gameName":"","tagLine":"IGNORED","displayName":"A#B#C","summonerLevel":30})"));
    auto summoner = run_sync(adapter.current_summoner());
    ASSERT_TRUE(summoner.has_value() && summoner->has_value());
    EXPECT_EQ(**summoner, (CurrentSummonerInfo{"p", "A", "B#C", 30, 0}));
}

TEST_F(LcuAdapterTest, FailuresArePassedOn) {
    appdata.write_lockfile(peer);
    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json(R"({"gameName":"Nova"})"));
    peer.on("GET", "/lol-gameflow/v1/session", FakeResponse::json(R"({"phase":"InProgress","gameData":{"gameId":null}})"));

    auto summoner = run_sync(adapter.current_summoner());
    ASSERT_FALSE(summoner.has_value());
    EXPECT_TRUE(starts_with(error_text(summoner.error()), "LCU JSON: ")) << error_text(summoner.error());
    EXPECT_NE(error_text(summoner.error()).find("puuid"), std::string::npos) << error_text(summoner.error());

    auto session = run_sync(adapter.gameflow_session());
    ASSERT_FALSE(session.has_value());
    EXPECT_TRUE(starts_with(error_text(session.error()), "LCU JSON: ")) << error_text(session.error());

    peer.on("GET", "/lol-summoner/v1/current-summoner", FakeResponse::json(R"({"httpStatus":404})", 404));
    peer.on("GET", "/lol-gameflow/v1/session", FakeResponse::text("RPC failure", 500));
    auto none = run_sync(adapter.current_summoner());
    ASSERT_TRUE(none.has_value()) << error_text(none.error());
    EXPECT_FALSE(none->has_value());
    auto broken = run_sync(adapter.gameflow_session());
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(error_text(broken.error()), "LCU 500 Internal Server Error: RPC failure");

    appdata.write_lockfile_text("LeagueClient:1:8443\n");
    auto invalid = run_sync(adapter.current_summoner());
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(error_text(invalid.error()), "lockfile invalide");

    appdata.write_lockfile(refused_port(), "stale-password");
    auto stale = run_sync(adapter.gameflow_session());
    ASSERT_FALSE(stale.has_value());
    EXPECT_TRUE(starts_with(error_text(stale.error()), "LCU request: ")) << error_text(stale.error());
}

TEST_F(LcuAdapterTest, EveryCallReadsTheLockfileAgain) {
    FakePeer restarted;
    peer.on("GET", "/lol-gameflow/v1/session", FakeResponse::json(R"({"phase":"Lobby"})"));
    restarted.on("GET", "/lol-gameflow/v1/session", FakeResponse::json(R"({"phase":"InProgress","gameData":{"gameId":9}})"));
    restarted.set_password("new-password");

    appdata.write_lockfile(peer);
    auto first = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(first.has_value() && first->has_value());
    EXPECT_EQ(**first, (GameflowSession{"Lobby", std::nullopt}));

    appdata.write_lockfile(restarted);
    auto second = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(second.has_value() && second->has_value()) << (second ? "absent" : error_text(second.error()));
    EXPECT_EQ(**second, (GameflowSession{"InProgress", 9}));
    ASSERT_EQ(restarted.request_count(), 1u);
    EXPECT_EQ(restarted.last_request()->header("authorization"), quorvane::testing::basic_authorization("riot", "new-password"));

    appdata.remove_lockfile();
    auto closed = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(closed->has_value());
    EXPECT_EQ(peer.request_count(), 1u);
    EXPECT_EQ(restarted.request_count(), 1u);
}

TEST_F(LcuAdapterTest, ConcurrentCallsShareNothing) {
    appdata.write_lockfile(peer);
    peer.on("GET", "/lol-summoner/v1/current-summoner",
            FakeResponse::json(std::string(kRealCurrentSummoner)).delay_head(50ms));
    using Answer = quorvane::domain::Result<std::optional<CurrentSummonerInfo>>;
    std::vector<std::future<Answer>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(boost::asio::co_spawn(quorvane::base::executor(), adapter.current_summoner(), boost::asio::use_future));
    for (auto& call : calls) {
        Answer r = call.get();
        ASSERT_TRUE(r.has_value()) << error_text(r.error());
        ASSERT_TRUE(r->has_value());
        EXPECT_EQ((*r)->tag_line, "EUW");
    }
    EXPECT_EQ(peer.request_count(), 8u);
}

// The canned League client answers under tests/fixtures/lcu, served by the
// standalone fake_peer program, which writes the lockfile itself.
TEST(StandaloneLeagueClient, CannedAnswersReadThroughTheLockfile) {
    ScopedLocalAppData appdata;
    quorvane::testing::StandalonePeer peer(std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/lcu",
                                           {"--lockfile-dir", appdata.lockfile_path().parent_path().string()});
    ASSERT_TRUE(peer.port().has_value()) << "fake_peer did not start";

    LcuAdapter adapter;
    auto summoner = run_sync(adapter.current_summoner());
    ASSERT_TRUE(summoner.has_value()) << error_text(summoner.error());
    ASSERT_TRUE(summoner->has_value());
    EXPECT_EQ(**summoner, (CurrentSummonerInfo{"3f1e0b2c-5d4a-4c61-9a8e-1b2c3d4e5f60", "Nova Lumière", "EUW", 287, 5367}));
    auto session = run_sync(adapter.gameflow_session());
    ASSERT_TRUE(session.has_value()) << error_text(session.error());
    EXPECT_EQ(*session, std::optional<GameflowSession>(GameflowSession{"InProgress", 7012345678}));
}

} // namespace
