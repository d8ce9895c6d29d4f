// The updater and the restart from the real windows: granted to the main
// window only, and the check answered from the feed the installation file
// names (a fake update server on 127.0.0.1 behind a test CA).

#include "e2e_support.hpp"

#include "fixtures/fake_peer.hpp"

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;

namespace {

std::string error_of(const json::value& reply) {
    const auto& o = reply.as_object();
    if (const auto* e = o.if_contains("error"); e && e->is_string()) return std::string(e->as_string());
    return "<no error: " + json::serialize(reply) + ">";
}

} // namespace

TEST(UpdaterWindow, CheckAndRestartAreRefusedInTheOverlayAndAnsweredInTheMainWindow) {
    E2E_REQUIRE_DISPLAY();
    FakePeer feed;
    feed.on("GET", "/updates/latest.json",
            FakeResponse::json(R"({"version":"1.1.0","notes":"Corrections","pub_date":"2025-06-01T12:00:00Z",)"
                               R"("platforms":{"linux-x86_64":{"url":"https://127.0.0.1:9/pkg","signature":"c2ln"}}})"));
    TempHome home;
    const fs::path ca = home.root / "test-ca.pem";
    feed.write_ca_pem(ca);
    fs::create_directories(home.config / "gg.quorvane.app");
    std::ofstream(home.config / "gg.quorvane.app" / "installation.json")
        << json::serialize(json::object{{"updateEndpoint", feed.base_url() + "/updates/latest.json"}});

    Session s(home, "updater-window", {{"QUORVANE_TEST_CA_FILE", ca.string()}});
    s.wait_for_page("overlay");
    // The interface's own check at start (its download then fails: nothing
    // listens at the package's address).
    for (int i = 0; i < 100 && feed.request_count() == 0; ++i) std::this_thread::sleep_for(100ms);
    ASSERT_EQ(feed.request_count(), 1u) << "no automatic check at start";

    for (const char* cmd : {"plugin:updater|check", "plugin:updater|download_and_install", "plugin:process|restart"}) {
        SCOPED_TRACE(cmd);
        const std::string err = error_of(s.invoke_in("overlay", cmd));
        EXPECT_NE(err.find("not allowed"), std::string::npos) << err;
    }
    EXPECT_EQ(feed.request_count(), 1u);

    auto found = s.invoke("plugin:updater|check");
    ASSERT_TRUE(found.as_object().contains("ok")) << json::serialize(found);
    EXPECT_EQ(found.at("ok"), json::parse(R"({"version":"1.1.0","currentVersion":"1.0.2","notes":"Corrections",)"
                                          R"("pubDate":"2025-06-01T12:00:00Z"})"));
    ASSERT_EQ(feed.request_count(), 2u);
    EXPECT_EQ(feed.last_request()->path(), "/updates/latest.json");

    // The restart answers, then the program is replaced by a new run of itself.
    const auto before = s.program_pids();
    ASSERT_EQ(before.size(), 1u);
    auto restarted = s.invoke("plugin:process|restart");
    EXPECT_EQ(json::serialize(restarted), R"({"ok":null})");
    bool relaunched = false;
    for (int i = 0; i < 100 && !relaunched; ++i) {
        std::this_thread::sleep_for(100ms);
        const auto now = s.program_pids();
        relaunched = now.size() == 1 && now[0] != before[0];
    }
    EXPECT_TRUE(relaunched) << "the program did not start again";
}

TEST(UpdaterWindow, WithoutAnUpdateEndpointNoRequestIsMade) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    Session s(home, "updater-no-endpoint");
    EXPECT_EQ(json::serialize(s.invoke("plugin:updater|check")), R"({"ok":null})");
    EXPECT_NE(error_of(s.invoke("plugin:updater|download_and_install", {{"onEvent", 1}})).find("check for one first"),
              std::string::npos);
}
