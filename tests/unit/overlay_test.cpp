// The overlay toast: where the window goes on which monitor, and what the
// adapter asks of the shell (over the headless application).

#include "infrastructure/overlay/adapter.hpp"
#include "support/headless_app.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"
#include "studio_test_support.hpp"

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace quorvane;
using infrastructure::overlay::OverlayAdapter;
using infrastructure::overlay::overlay_position;
using platform::Monitor;
using quorvane::testing::WindowRequest;

namespace {

Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height = 1080, double scale = 1.0) {
    Monitor m;
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.scale_factor = scale;
    return m;
}

} // namespace

// The expected x is the monitor's x plus half of what its width leaves beyond 520, and y is the
// monitor's y plus 24. For 1920 at 0,0 that is (1920 - 520) / 2 = 700; on the monitor at -1920 it
// is -1920 + 700 = -1220.
TEST(OverlayPlacement, TopCentreOfTheChosenMonitorInPhysicalPixels) {
    using Pos = std::optional<std::pair<std::int32_t, std::int32_t>>;
    const std::vector<Monitor> two = {monitor(0, 0, 2560, 1440), monitor(-1920, 0, 1920)};
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        std::uint32_t index;
        Pos expected;
    };
    // The edge cases: 521 leaves 1, which halves to 0; a monitor narrower than 520 keeps its own
    // left edge instead of moving further left; a scale of 2 changes nothing, (3840 - 520) / 2 =
    // 1660.
    const std::vector<Case> cases = {
        {"1920 at 0,0", {monitor(0, 0, 1920)}, 0, Pos({700, 24})},
        {"second monitor left of the first", two, 1, Pos({-1220, 24})},
        {"index beyond the list: the first", two, 5, Pos({1020, 24})},
        {"top edge above the primary", {monitor(0, -1080, 1920)}, 0, Pos({700, -1056})},
        {"520 wide", {monitor(100, 0, 520)}, 0, Pos({100, 24})},
        {"521 wide: offset truncates to 0", {monitor(100, 0, 521)}, 0, Pos({100, 24})},
        {"524 wide", {monitor(100, 0, 524)}, 0, Pos({102, 24})},
        {"narrower than the window", {monitor(-300, 10, 200)}, 0, Pos({-300, 34})},
        {"scale 2 monitor, still physical", {monitor(0, 0, 3840, 2160, 2.0)}, 0, Pos({1660, 24})},
        {"no monitor", {}, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(overlay_position(c.monitors, c.index), c.expected) << c.what;
}

namespace {

// The adapter runs over a headless application that records window requests and events, and over
// settings held in memory. Tests change both through the shared pointers after the adapter is
// built.
class Overlay : public ::testing::Test {
protected:
    Overlay() {
        domain::StudioSettings s;
        // Index 1 is the monitor left of the first, so a toast placed by the settings lands at x
        // -1220 and one that fell back to the first monitor at x 1020.
        s.game_monitor = 1;
        settings->result = s;
        app->set_monitors({monitor(0, 0, 2560, 1440), monitor(-1920, 0, 1920)}, 0);
    }
    // Gives every adapter line captured so far, not just those of the last call, and leaves out
    // what other parts log.
    std::vector<std::string> overlay_lines() const {
        std::vector<std::string> out;
        for (const auto& l : logs.lines())
            if (l.find("overlay::adapter") != std::string::npos) out.push_back(l);
        return out;
    }

    // The order of these members matters: app is built from dir, and adapter from app and
    // settings. They are destroyed in reverse, so the adapter goes before what it uses.
    quorvane::testing::TempDir dir;
    std::shared_ptr<quorvane::testing::HeadlessApp> app = std::make_shared<quorvane::testing::HeadlessApp>(dir.path());
    std::shared_ptr<quorvane::testing::MemorySettings> settings = std::make_shared<quorvane::testing::MemorySettings>();
    OverlayAdapter adapter{app, settings};
    log::Capture logs;
};

} // namespace

// The argument tells whether the recording stopped: false sends "started", true sends "stopped".
// The position is requested before the show, so the window does not appear at its old place first.
TEST_F(Overlay, PlacesShowsAndTellsTheOverlayOnly) {
    adapter.notify_recording(false);
    const auto requests = app->window_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].label, "overlay");
    EXPECT_EQ(requests[0].kind, WindowRequest::Kind::SetPosition);
    EXPECT_EQ(requests[0].x, -1220);
    EXPECT_EQ(requests[0].y, 24);
    EXPECT_EQ(requests[1].kind, WindowRequest::Kind::Show);
    EXPECT_TRUE(app->window("overlay")->visible);

    adapter.notify_recording(true);
    const auto events = app->events();
    // The events add up over both calls, one for each.
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) {
        EXPECT_EQ(e.target, "overlay");
        EXPECT_EQ(e.event, "studio://recording-toast");
    }
    EXPECT_EQ(boost::json::serialize(events[0].payload), R"({"state":"started"})");
    EXPECT_EQ(boost::json::serialize(events[1].payload), R"({"state":"stopped"})");
    EXPECT_TRUE(overlay_lines().empty());
}

TEST_F(Overlay, WithoutAnOverlayWindowOnlyWarns) {
    app->remove_window("overlay");
    adapter.notify_recording(false);
    // The missing window is noticed before the settings are read, so nothing is loaded, placed or
    // sent.
    EXPECT_EQ(settings->loads, 0);
    EXPECT_TRUE(app->window_requests().empty());
    EXPECT_TRUE(app->events().empty());
    EXPECT_EQ(overlay_lines(), std::vector<std::string>{
                                   "WARN quorvane_lib::infrastructure::overlay::adapter: no overlay window "
                                   "target=\"studio.overlay\""});
}

TEST_F(Overlay, UnreadableSettingsUseTheFirstMonitor) {
    settings->result = domain::infra("settings: broken");
    adapter.notify_recording(false);
    ASSERT_FALSE(app->window_requests().empty());
    // With the settings unreadable the first monitor is used: (2560 - 520) / 2 = 1020. The toast
    // is still sent, and the adapter logs nothing about it.
    EXPECT_EQ(app->window_requests()[0].x, 1020);
    EXPECT_EQ(app->events().size(), 1u);
    EXPECT_TRUE(overlay_lines().empty());
}

// No main window to ask for monitors, or no monitor at all: the window stays
// where it is and still shows the toast.
TEST_F(Overlay, NothingToPlaceByStillShowsAndSends) {
    // The first call finds no main window; the second finds one again but an empty monitor list.
    // Both must skip the placing, which leaves just two Show requests.
    app->remove_window("main");
    adapter.notify_recording(false);
    app->add_window("main");
    app->set_monitors({}, std::nullopt);
    adapter.notify_recording(true);
    const auto requests = app->window_requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) EXPECT_EQ(r.kind, WindowRequest::Kind::Show);
    EXPECT_EQ(app->events().size(), 2u);
}

// The shell's own text of a failed show or send reaches the warning; a
// failed show still sends the toast.
TEST_F(Overlay, FailedShowAndSendAreWarnedWithTheShellsText) {
    const std::string t = " target=\"studio.overlay\"";
    const std::string prefix = "WARN quorvane_lib::infrastructure::overlay::adapter: ";
    app->fail_show_window("the window is being destroyed");
    adapter.notify_recording(false);
    EXPECT_EQ(overlay_lines(), std::vector<std::string>{prefix + "overlay show failed: the window is being destroyed" + t});
    ASSERT_EQ(app->events().size(), 1u) << "the toast is sent all the same";
    EXPECT_FALSE(app->window("overlay")->visible);

    // Clearing the show failure leaves the send as the only step that fails in the second call.
    app->fail_show_window(std::nullopt);
    app->fail_emit("the page is gone");
    adapter.notify_recording(true);
    // The first warning is still in the captured log, so the second call adds exactly one line.
    EXPECT_EQ(overlay_lines(), (std::vector<std::string>{prefix + "overlay show failed: the window is being destroyed" + t,
                                                         prefix + "overlay emit failed: the page is gone" + t}));
    EXPECT_TRUE(app->window("overlay")->visible);
    // Still the one event of the first call: the failed send left none behind.
    EXPECT_EQ(app->events().size(), 1u);
}
