// The headless application (windows, monitors, events, shortcuts, opener,
// sidecars) and the per-user data folder rule.

#include "support/headless_app.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "presentation/state/app_state.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using quorvane::testing::EmittedEvent;
using quorvane::testing::HeadlessApp;
using quorvane::testing::ScopedEnvVar;
using quorvane::platform::Monitor;
using quorvane::platform::ShortcutState;
using quorvane::testing::WindowRequest;

namespace {

// The error text of a facility call; empty when it succeeded.
std::string error_of(const std::expected<void, std::string>& r) { return r ? std::string() : r.error(); }

// Only the name, left edge and width vary between tests; the height is fixed at 1080 and any other
// field keeps the default of Monitor.
Monitor monitor(const char* name, std::int32_t x, std::uint32_t w) {
    Monitor m;
    m.name = name;
    m.x = x;
    m.width = w;
    m.height = 1080;
    return m;
}

TEST(HeadlessApp, WindowsAndMonitors) {
    HeadlessApp app("/nonexistent");
    EXPECT_TRUE(app.has_window("main"));
    EXPECT_TRUE(app.has_window("overlay"));
    ASSERT_TRUE(app.primary_monitor("overlay").has_value());

    app.set_monitors({monitor("L", -2560, 2560), monitor("R", 0, 1920)}, 1);
    auto all = app.available_monitors("overlay");
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].name, "L");
    EXPECT_EQ(app.primary_monitor("main")->name, "R");
    app.set_monitors({monitor("L", 0, 1920)}, std::nullopt);
    EXPECT_FALSE(app.primary_monitor("main").has_value());

    EXPECT_TRUE(app.set_window_position("overlay", -100, 20));
    EXPECT_TRUE(app.show_window("overlay"));
    app.remove_window("overlay");
    EXPECT_FALSE(app.has_window("overlay"));
    EXPECT_FALSE(app.available_monitors("overlay").has_value());
    EXPECT_FALSE(app.primary_monitor("overlay").has_value());
    EXPECT_FALSE(app.set_window_position("overlay", 1, 1));
    EXPECT_EQ(error_of(app.show_window("overlay")), "no window labelled \"overlay\"");

    const auto requests = app.window_requests();
    ASSERT_EQ(requests.size(), 2u) << "requests to a missing window are not carried out";
    EXPECT_EQ(requests[0].kind, WindowRequest::Kind::SetPosition);
    EXPECT_EQ(requests[0].x, -100);
    EXPECT_EQ(requests[0].y, 20);
    EXPECT_EQ(requests[1].kind, WindowRequest::Kind::Show);
    EXPECT_FALSE(app.window("overlay").has_value());
    EXPECT_FALSE(app.window("main")->visible);
}

TEST(HeadlessApp, EventsFromManyThreadsAreAllRecorded) {
    HeadlessApp app("/nonexistent");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&app, t] {
            for (int i = 0; i < 50; ++i) {
                if (t % 2) app.emit_all("replay:metadata-changed", boost::json::object{{"gameId", i}});
                else (void)app.emit_to("overlay", "studio://recording-toast", boost::json::object{{"state", "started"}});
            }
        });
    }
    for (auto& th : threads) th.join();
    const auto events = app.events();
    ASSERT_EQ(events.size(), 400u);
    std::size_t to_all = 0;
    for (const EmittedEvent& e : events) {
        if (e.target == "*") {
            ++to_all;
            EXPECT_EQ(e.event, "replay:metadata-changed");
        } else {
            EXPECT_EQ(e.target, "overlay");
            EXPECT_EQ(e.payload.at("state"), "started");
        }
    }
    EXPECT_EQ(to_all, 200u);
    app.clear_events();
    EXPECT_TRUE(app.events().empty());
}

TEST(HeadlessApp, Shortcuts) {
    HeadlessApp app("/nonexistent");
    std::vector<ShortcutState> seen;
    EXPECT_EQ(error_of(app.register_shortcut("CmdOrCtrl+Shift+B", [&](ShortcutState s) { seen.push_back(s); })), "");
    // The refused handler does nothing on purpose: had it replaced the first one, the list of seen
    // states would stay empty at the end of this block.
    EXPECT_EQ(error_of(app.register_shortcut("CmdOrCtrl+Shift+B", [](ShortcutState) {})),
              "shortcut already registered: CmdOrCtrl+Shift+B");
    EXPECT_EQ(app.registered_shortcuts(), std::vector<std::string>{"CmdOrCtrl+Shift+B"});
    // Without arguments the call reaches the one registered shortcut and reports Pressed. The
    // return value tells whether a handler was found, so the unknown Alt+F1 gives false and adds
    // nothing to the seen states.
    EXPECT_TRUE(app.press_shortcut());
    EXPECT_TRUE(app.press_shortcut("CmdOrCtrl+Shift+B", ShortcutState::Released));
    EXPECT_FALSE(app.press_shortcut("Alt+F1"));
    EXPECT_EQ(seen, (std::vector<ShortcutState>{ShortcutState::Pressed, ShortcutState::Released}));

    app.unregister_all_shortcuts();
    EXPECT_EQ(app.unregister_all_count(), 1u);
    EXPECT_FALSE(app.press_shortcut());

    app.fail_shortcut_registration("taken by another program");
    EXPECT_EQ(error_of(app.register_shortcut("Alt+F9", [](ShortcutState) {})), "taken by another program");
    // A refused registration must leave no entry behind, or the retry of Alt+F9 after nullopt
    // clears the failure would be turned down as a duplicate.
    EXPECT_TRUE(app.registered_shortcuts().empty());
    app.fail_shortcut_registration(std::nullopt);
    EXPECT_EQ(error_of(app.register_shortcut("Alt+F9", [](ShortcutState) {})), "");
}

TEST(HeadlessApp, OpenerAndManagedState) {
    HeadlessApp app("/nonexistent");
    EXPECT_EQ(error_of(app.open_path("/clips/a")), "");
    app.fail_open_path("no handler");
    EXPECT_EQ(error_of(app.open_path("/clips/b")), "no handler");
    // The log holds attempts, not successes: the second path is recorded although opening it was
    // refused.
    EXPECT_EQ(app.opened_paths(), (std::vector<fs::path>{"/clips/a", "/clips/b"}));

    EXPECT_EQ(app.state<quorvane::presentation::AppState>(), nullptr);
    auto state = std::make_shared<const quorvane::presentation::AppState>();
    app.manage_state(state);
    // State is looked up by its type, and the pointer handed in must come back, so this comparison
    // fails if the app gives out a copy.
    EXPECT_EQ(app.state<quorvane::presentation::AppState>(), state);
}

TEST(HeadlessApp, SidecarsComeFromConfigurationOrAbsolutePathEntries) {
    const quorvane::testing::TempDir scratch("quorvane-path-");
    const fs::path& bin = scratch.path();
    auto make = [&](const char* name, fs::perms perms) {
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the permissions change.
        std::ofstream(bin / name) << "#!/bin/sh\n";
        fs::permissions(bin / name, perms);
    };
    make("ffmpeg", fs::perms::owner_all);
    make("ffprobe", fs::perms::owner_read | fs::perms::owner_write);
    // A folder normally carries the execute bit too, so this entry shows that checking that bit
    // alone is not enough to accept a sidecar.
    fs::create_directories(bin / "dironly");

    // An empty and a relative entry would search the current folder.
    const std::string path = "::relative/bin:" + bin.string() + ":/nonexistent";
    // PATH is set before the app is built, so the test holds whether the folders are read at
    // construction or at lookup.
    ScopedEnvVar env("PATH", path);
    HeadlessApp app("/nonexistent");
    EXPECT_EQ(app.resolve_sidecar("ffmpeg"), bin / "ffmpeg");
    EXPECT_FALSE(app.resolve_sidecar("ffprobe").has_value()) << "not executable";
    EXPECT_FALSE(app.resolve_sidecar("dironly").has_value());
    // A sidecar is asked for by plain name. Joined to the folder, this one would step out of it,
    // and the empty name below would yield the folder itself.
    EXPECT_FALSE(app.resolve_sidecar("../ffmpeg").has_value());
    EXPECT_FALSE(app.resolve_sidecar("").has_value());

    app.set_sidecar("ffmpeg", fs::path("/opt/ffmpeg/bin/ffmpeg"));
    EXPECT_EQ(app.resolve_sidecar("ffmpeg"), fs::path("/opt/ffmpeg/bin/ffmpeg"));
    // A sidecar setting has three states. A path wins over PATH, nullopt marks the sidecar as
    // absent even though PATH has one, and clearing removes the setting so that the PATH search
    // applies again.
    app.set_sidecar("ffmpeg", std::nullopt);
    EXPECT_FALSE(app.resolve_sidecar("ffmpeg").has_value());
    app.clear_sidecar("ffmpeg");
    EXPECT_EQ(app.resolve_sidecar("ffmpeg"), bin / "ffmpeg");
}

} // namespace
