// The updater and the restart from the real windows: granted to the main
// window only, and the check answered from the feed the installation file
// names (a fake update server on 127.0.0.1 behind a test CA).

#include "e2e_support.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/minisign_signer.hpp"

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakeResponse;
using quorvane::testing::MinisignSigner;

namespace {

std::string error_of(const json::value& reply) {
    const auto& o = reply.as_object();
    if (const auto* e = o.if_contains("error"); e && e->is_string()) return std::string(e->as_string());
    return "<no error: " + json::serialize(reply) + ">";
}

constexpr const char* kBanner = "document.querySelector('[aria-label=\"Mise à jour automatique en cours\"]')";
constexpr const char* kSidebarShown = "document.querySelector('nav[aria-label=\"Navigation principale\"]')";

// A fake update feed behind a test CA, named by the installation file; the
// package it announces is served from the same peer.
struct Feed {
    FakePeer peer;
    TempHome home;
    fs::path ca = home.root / "test-ca.pem";

    Feed() {
        peer.write_ca_pem(ca);
        write_installation_file(home, {{"updateEndpoint", peer.base_url() + "/updates/latest.json"}});
    }
    void announce(const std::string& version, const std::string& signature, std::uint64_t size) {
        peer.on("GET", "/updates/latest.json",
                FakeResponse::json(json::serialize(json::object{
                    {"version", version},
                    {"size", size},
                    {"notes", "Corrections"},
                    {"platforms", {{"linux-x86_64", {{"url", peer.base_url() + "/pkg/quorvane"},
                                                      {"signature", signature}}}}}})));
    }
    std::map<std::string, std::string> env() const { return {{"QUORVANE_TEST_CA_FILE", ca.string()}}; }
    // The same, with the packages signed by `signer`.
    std::map<std::string, std::string> env(const MinisignSigner& signer) const {
        auto out = env();
        out["QUORVANE_TEST_UPDATE_PUBKEY"] = signer.public_key_base64();
        return out;
    }
    // A copy of the program, for a test whose update may replace it.
    fs::path program_copy() const {
        const fs::path program = home.root / "bin" / "quorvane";
        fs::create_directories(program.parent_path());
        fs::copy_file(kProgram, program);
        return program;
    }
    bool asked_for(const std::string& path) const {
        for (const auto& r : peer.requests())
            if (r.path() == path) return true;
        return false;
    }
    bool wait_for_request(const std::string& path) const {
        for (int i = 0; i < 300 && !asked_for(path); ++i) std::this_thread::sleep_for(100ms);
        return asked_for(path);
    }
    std::size_t requests_for(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : peer.requests()) n += r.path() == path;
        return n;
    }
};

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The update's temporary files in `dir`.
std::vector<std::string> staged_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".quorvane.update-")) out.push_back(name);
    }
    return out;
}

} // namespace

TEST(UpdateBanner, NoBannerWhenTheFeedHasNothing) {
    E2E_REQUIRE_DISPLAY();
    Feed feed;
    feed.peer.on("GET", "/updates/latest.json", FakeResponse::json(R"({"error":"not found"})", 404));
    Session s(feed.home, "update-banner-none", feed.env());
    ASSERT_TRUE(feed.wait_for_request("/updates/latest.json")) << "no automatic check at start";
    // A check of our own answers after the automatic one has been handled.
    s.invoke("plugin:updater|check");
    auto shown = wait_in_page(s, kSidebarShown, std::string("{banner: !!") + kBanner + "}");
    ASSERT_TRUE(shown.is_object()) << "the shell did not show";
    EXPECT_FALSE(shown.at("banner").as_bool());
}

TEST(UpdateBanner, ASlowDownloadWithoutLengthShowsTheBannerAtZero) {
    E2E_REQUIRE_DISPLAY();
    Feed feed;
    MinisignSigner signer;
    const std::string package(4096, 'x');
    feed.announce("1.0.3", signer.sign_release(package, "1.0.3"), package.size());
    // A few bytes, then nothing until the test ends; no length announced.
    feed.peer.on("GET", "/pkg/quorvane", FakeResponse::text(package).chunked_body().stall_body(16));
    const auto env = feed.env(signer);
    Session s(feed.home, "update-banner-slow", env);
    auto banner = wait_in_page(s, std::string(kBanner) + " && document.querySelector('[role=progressbar]')",
                               std::string("{text: ") + kBanner + ".innerText, value: document.querySelector("
                               "'[role=progressbar]').getAttribute('aria-valuenow')}", 60);
    ASSERT_TRUE(banner.is_object()) << "no banner while downloading";
    const std::string text(banner.at("text").as_string());
    for (const char* part : {"MISE À JOUR EN COURS", "V1.0.3…", "0%"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(banner.at("value"), json::value("0"));
    EXPECT_TRUE(feed.wait_for_request("/pkg/quorvane"));
    s.screenshot("downloading");
}

// Refused before a byte of the package is fetched: a signature of another
// key, an older build announced as newer, a build for another platform, a
// signature in the legacy form.
TEST(UpdateBanner, ARefusedPackageRemovesTheBannerAndTheProgramRuns) {
    E2E_REQUIRE_DISPLAY();
    const std::string package = "not the program";
    MinisignSigner trusted;
    struct Case {
        const char* name;
        std::string signature;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"another key", MinisignSigner().sign_release(package, "1.0.3"), "signed with key"},
        {"older build relabelled", trusted.sign_release(package, "1.0.1"),
         "the package is signed as version 1.0.1, the feed announces it as 1.0.3"},
        {"another platform", trusted.sign_release(package, "1.0.3", "windows-x86_64"),
         "the package is signed for windows-x86_64, not for linux-x86_64"},
        // Checking it would hold the whole package in memory.
        {"legacy signature form",
         trusted.sign(package, {.prehashed = false, .trusted_comment = MinisignSigner::release_comment("1.0.3")}),
         "the package's signature is in minisign's legacy form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed;
        feed.announce("1.0.3", c.signature, package.size());
        feed.peer.on("GET", "/pkg/quorvane", FakeResponse::text(package));
        const auto env = feed.env(trusted);
        Session s(feed.home, std::string("update-banner-refused-") + std::to_string(&c - cases.data()), env);
        ASSERT_TRUE(s.wait_for_log(c.logged, 60s)) << "the download was not refused";
        auto after = wait_in_page(s, std::string(kSidebarShown) + " && !" + kBanner, "true");
        EXPECT_EQ(after, json::value(true)) << "the banner stayed";
        EXPECT_EQ(s.program_pids().size(), 1u);
        EXPECT_FALSE(feed.asked_for("/pkg/quorvane"));
        EXPECT_TRUE(s.invoke("plugin:updater|check").as_object().contains("ok"));
    }
}

TEST(UpdateBanner, AGoodSignatureInstallsAndRestarts) {
    E2E_REQUIRE_DISPLAY();
    Feed feed;
    // The update replaces the program it runs from: a copy of its own.
    const fs::path program = feed.program_copy();
    const std::string package = read_file(program);
    MinisignSigner signer;
    feed.announce("1.0.3", signer.sign_release(package, "1.0.3"), package.size());
    // Late enough for the page to be watched before the restart.
    feed.peer.on("GET", "/pkg/quorvane", FakeResponse::text(package).delay_head(3s));
    const auto env = feed.env(signer);
    Session s(feed.home, "update-banner-good", env, program.string());
    const auto before = s.program_pids();
    ASSERT_EQ(before.size(), 1u);
    // The notice shows only until the restart call ends the page: watched at
    // each change of the page rather than polled.
    auto ready = s.execute_async(
        "const done = arguments[arguments.length - 1];"
        "const shown = () => document.body.innerText.includes('Redémarrage…');"
        "if (shown()) return done(true);"
        "new MutationObserver(() => { if (shown()) done(true); })"
        ".observe(document.body, {subtree: true, childList: true, characterData: true});"
        "setTimeout(() => done(false), 110000);");
    EXPECT_EQ(ready, json::value(true)) << "no restart notice";
    bool relaunched = false;
    for (int i = 0; i < 300 && !relaunched; ++i) {
        const auto now = s.program_pids();
        relaunched = now.size() == 1 && now[0] != before[0];
        if (!relaunched) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(relaunched) << "the program did not start again";
    EXPECT_EQ(read_file(program), package);
    EXPECT_TRUE(staged_in(program.parent_path()).empty());

    // The package was this very build: the restarted program still reports
    // 1.0.2. It says so once and does not install 1.0.3 again.
    const std::string error = "version 1.0.3 was installed, yet the program still reports version 1.0.2";
    ASSERT_TRUE(s.wait_for_log(error, 60s)) << s.log();
    const auto after = s.program_pids();
    ASSERT_TRUE(wait_until([&] { return feed.requests_for("/updates/latest.json") >= 2; }, 60s))
        << "the restarted program did not check";
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(feed.requests_for("/pkg/quorvane"), 1u);
    EXPECT_EQ(s.program_pids(), after) << "restarted again";
    const std::string log = s.log();
    EXPECT_EQ(count_of(log, error), 1u);
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_TRUE(fs::exists(feed.home.data / "gg.quorvane.app" / "updater.json"));
}

// A program that ended after it recorded an install but before it replaced
// its executable still runs the old build: the next start drops the record
// and offers that version again rather than calling it ineffective.
TEST(UpdateBanner, AnInstallCutShortBeforeTheReplacementIsOfferedAgain) {
    E2E_REQUIRE_DISPLAY();
    Feed feed;
    const fs::path program = feed.program_copy();
    MinisignSigner signer;
    const std::string package(100'000, 'n');
    feed.announce("1.0.3", signer.sign_release(package, "1.0.3"), package.size());
    // Nothing is installed this time: the download never ends.
    feed.peer.on("GET", "/pkg/quorvane", FakeResponse::text(package).stall_body(1000));
    std::string hash;
    for (unsigned char b : MinisignSigner::prehash(package)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        hash += hex;
    }
    const fs::path record = feed.home.data / "gg.quorvane.app" / "updater.json";
    fs::create_directories(record.parent_path());
    std::ofstream(record) << json::serialize(json::object{{"installedVersion", "1.0.3"},
                                                           {"fromVersion", "1.0.2"},
                                                           {"reported", false},
                                                           {"packageHash", hash},
                                                           {"packageSize", package.size()}});
    const auto env = feed.env(signer);
    Session s(feed.home, "update-cut-short", env, program.string());
    EXPECT_TRUE(s.wait_for_log("the recorded install of version 1.0.3 is not the program that runs", 60s))
        << s.log();
    EXPECT_TRUE(feed.wait_for_request("/pkg/quorvane")) << "1.0.3 was not offered again";
    EXPECT_EQ(s.log().find("yet the program still reports"), std::string::npos);
    EXPECT_FALSE(fs::exists(record));
}

// A program killed during a download leaves its partial package beside the
// executable; the next start removes it, and only it.
TEST(UpdateBanner, APartialPackageOfAKilledDownloadGoesAtTheNextStart) {
    E2E_REQUIRE_DISPLAY();
    Feed feed;
    const fs::path program = feed.program_copy();
    MinisignSigner signer;
    const std::string package(1'000'000, 'p');
    feed.announce("1.0.3", signer.sign_release(package, "1.0.3"), package.size());
    feed.peer.on("GET", "/pkg/quorvane", FakeResponse::text(package).chunked_body().stall_body(300'000));
    // Neighbours of the same look that are not partial packages.
    const fs::path outside = feed.home.root / "outside.bin";
    std::ofstream(outside) << "kept";
    fs::create_symlink(outside, program.parent_path() / ".quorvane.update-link");
    std::ofstream(program.parent_path() / "quorvane.update-notes") << "kept";
    const auto env = feed.env(signer);
    std::vector<std::string> partial;
    {
        Session s(feed.home, "update-killed", env, program.string());
        ASSERT_TRUE(wait_until(
            [&] {
                partial = staged_in(program.parent_path());
                std::erase(partial, ".quorvane.update-link");
                return !partial.empty() && fs::file_size(program.parent_path() / partial[0]) > 0;
            },
            60s))
            << "no download began";
        const pid_t pid = s.program_pid();
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(wait_until([&] { return s.program_pids().empty(); }, 10s));
    }
    ASSERT_EQ(partial.size(), 1u);
    ASSERT_TRUE(fs::exists(program.parent_path() / partial[0])) << "nothing was left behind";

    feed.peer.on("GET", "/updates/latest.json", FakeResponse::with_status(204));
    Session again(feed.home, "update-killed-again", env, program.string());
    EXPECT_TRUE(wait_until([&] { return !fs::exists(program.parent_path() / partial[0]); }, 30s))
        << "the partial package stayed";
    EXPECT_TRUE(again.wait_for_log("removed " + partial[0] + ", left by an interrupted update", 10s));
    EXPECT_TRUE(fs::is_symlink(program.parent_path() / ".quorvane.update-link"));
    EXPECT_EQ(read_file(outside), "kept");
    EXPECT_EQ(read_file(program.parent_path() / "quorvane.update-notes"), "kept");
    EXPECT_EQ(read_file(program), read_file(kProgram));
}

TEST(UpdaterWindow, CheckAndRestartAreRefusedInTheOverlayAndAnsweredInTheMainWindow) {
    E2E_REQUIRE_DISPLAY();
    FakePeer feed;
    feed.on("GET", "/updates/latest.json",
            FakeResponse::json(R"({"version":"1.1.0","size":1,"notes":"Corrections","pub_date":"2025-06-01T12:00:00Z",)"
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
