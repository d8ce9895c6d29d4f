// The player's own library in the real window: the studio's clip list over
// clips made by ffmpeg (paging, favourites, deletion, export and import
// through the file-dialog stand-in, a test capture of this display, purge),
// the clip editor's playback, timeline and exports, the recording settings
// saved to settings.json, and the replay library over the fake League
// client's replay folder, with the sidebar's dot for a replay downloaded in
// this run.

#include "e2e_support.hpp"
#include "service_support.hpp"
#include "../fixtures/media_probe.hpp"

#include "fixtures/fake_peer.hpp"
#include "fixtures/lockfile_env.hpp"

#include <memory>
#include <mutex>

using namespace e2e;
using quorvane::testing::FakePeer;
using quorvane::testing::FakePeerOptions;
using quorvane::testing::FakeResponse;
using quorvane::testing::probed_duration;

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Wall-clock time in milliseconds since the Unix epoch. The tests use it as a clip's startedAt, so
// clips written with it look recorded just now.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Makes a real, decodable H.264 file with ffmpeg's moving test pattern. With 25 frames a second
// and `-g 25` a key frame comes at least once a second, which gives a player close points to seek
// to. The path stands between single quotes in a shell command, so it must hold none itself. A
// failed ASSERT here records the failure but leaves only this helper; the calling test runs on.
void make_video(const fs::path& out, int seconds) {
    fs::create_directories(out.parent_path());
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=" +
                             std::to_string(seconds) + ":size=320x240:rate=25 -pix_fmt yuv420p -c:v libx264 -g 25 '" +
                             out.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// The complete studio settings object, of which the tests choose the encoder and the storage cap.
// RecordingSettingsSaveToTheStore compares the whole saved object with this one plus its edits, so
// a key the program adds to what it saves has to be added here too.
json::object studio_settings(const std::string& encoder, int cap) {
    return {{"encoder", encoder}, {"resolution", "p1080"}, {"bitrate", "medium"}, {"fps", "fps60"},
            {"outputDir", ""},    {"hotkeyBookmark", ""},   {"storageCapGb", cap}, {"gameMonitor", 0}};
}

// One path for both directions: write_settings seeds the store here before a session starts, and
// the settings test reads back from here what the program saved.
fs::path settings_file(const TempHome& home) { return home.data / "gg.quorvane.app" / "settings.json"; }

// Writes a new store whose sole key is studio_settings, replacing the file if there is one. The
// tests call it before they create the Session. It takes any JSON value, not just the result of
// studio_settings, so a test can also store a malformed object.
void write_settings(const TempHome& home, json::value studio) {
    const fs::path file = settings_file(home);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << json::serialize(json::object{{"studio_settings", std::move(studio)}});
}

fs::path clip_root(const TempHome& home) { return home.home / ".quorvane" / "clips"; }

// A moment of a clip. `at` is in seconds from the start of the video, and the editor's marker
// carries it as data-offset: an event at 40 is found as data-offset="40".
json::object event(const char* kind, const char* tag, const char* label, double at) {
    return {{"kind", kind}, {"tag", tag}, {"label", label}, {"videoOffsetS", at}, {"clipFile", ""}, {"stolen", false}};
}

// A clip folder with `video` as its full.mp4.
void write_clip(const TempHome& home, const std::string& id, const fs::path& video, std::int64_t started_at,
                int duration_s, bool favorite, json::array events = {}) {
    // The video is copied before clip.json is built, since sizeBytes is measured on the copy. The
    // length is not measured but taken from duration_s, so the caller must pass the real length of
    // `video`. endedAt follows from it: 3 seconds puts it 3000 ms after started_at.
    const fs::path dir = clip_root(home) / id;
    fs::create_directories(dir);
    fs::copy_file(video, dir / "full.mp4", fs::copy_options::overwrite_existing);
    json::object clip{{"matchId", id},
                      {"gameId", nullptr},
                      {"startedAt", started_at},
                      {"endedAt", started_at + static_cast<std::int64_t>(duration_s * 1000)},
                      {"durationS", static_cast<std::int64_t>(duration_s)},
                      {"sizeBytes", static_cast<std::int64_t>(fs::file_size(dir / "full.mp4"))},
                      {"encoder", "x264"},
                      {"resolution", "p720"},
                      {"fps", "fps30"},
                      {"source", "recorded"},
                      {"favorite", favorite},
                      {"events", std::move(events)}};
    std::ofstream(dir / "clip.json") << json::serialize(clip);
}

// Text that is not valid JSON makes the parse throw, which ends the test as a failure unless the
// caller catches it.
json::value read_json(const fs::path& p) { return json::parse(read_file(p)); }

// A CSS selector for the card of one clip. It uses double quotes inside because the tests paste it
// into JavaScript strings written with single quotes.
std::string card(const std::string& id) { return "[data-match-id=\"" + id + "\"]"; }

// The next file dialog answers `path` (null: cancelled).
void dialog_answers(Session& s, json::value path) {
    // The answer has to be in place before the click that opens the dialog, so callers invoke this
    // first and click afterwards.
    auto r = s.invoke("__automation_dialog", json::object{{"path", std::move(path)}});
    ASSERT_TRUE(r.as_object().contains("ok")) << json::serialize(r);
}

// Once the interface has shown its first screen (the page's own address
// leads home first), an in-page move to `path`.
void open(Page& page, const std::string& path) {
    // Waiting for the home path as well as for a screen matters: a move made before the page has
    // settled on '/' could be undone by the page's own move there.
    ASSERT_TRUE(page.until("!!document.querySelector('[data-screen]') && location.pathname === '/'")) << page.where();
    page.go(path);
    // Serializing the path as JSON gives a quoted and escaped string that is also a valid
    // JavaScript literal.
    ASSERT_TRUE(page.until("location.pathname === " + json::serialize(json::value(path)))) << page.where();
}

// Works only while a test is running, because googletest has no current test info outside one.
// ReplayLibrary adds it to its session name so that its tests do not share one.
std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

} // namespace

// One long session whose steps build on each other: 13 clips are listed, TEST-0 becomes a
// favourite, TEST-1 is deleted, an import and a capture are added, and the purge at the end must
// leave exactly the favourites. Changing a step in the middle can therefore change what a later
// count or list expects.
TEST(LibraryScreens, StudioListsPagesFavouritesExportsImportsCapturesAndPurges) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path video = home.root / "fixture" / "clip.mp4";
    make_video(video, 3);
    const std::int64_t now = now_ms();
    // Thirteen clips are one more than the 12 cards of a page, so a second page must exist. Each
    // clip starts a minute before the previous one, which makes TEST-0 the newest. TEST-3 and
    // TEST-9 are favourites, and TEST-0 alone has an event, the "1 moment" looked for below.
    for (int i = 0; i < 13; ++i) {
        json::array events;
        if (i == 0) events.push_back(event("kill", "kill_1", "Kill", 1));
        write_clip(home, "TEST-" + std::to_string(i), video, now - i * 60'000, 3, i == 3 || i == 9, std::move(events));
    }
    write_settings(home, studio_settings("x264", 50));
    Session s(home, "library-studio");
    Page page{s};
    open(page, "/me/studio");

    ASSERT_TRUE(page.until("text('.qv-clip-count') === '13 clips'"))
        << json::serialize(page.js("return document.querySelector('[data-screen]').innerText;"));
    EXPECT_TRUE(page.until("$('nav[aria-label=\"Pagination des clips\"]')?.textContent.includes('page 1 / 2')"));
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-clip-card').length;"), json::value(12));
    EXPECT_TRUE(page.until("text('.qv-clip-card .qv-clip-top').includes('1 moment')"));
    s.screenshot("list");

    page.click_button("★ Favoris");
    // Two favourites fit on one page, so the pagination has to vanish along with the other cards.
    ASSERT_TRUE(page.until("$$('.qv-clip-card').length === 2 && !$('nav[aria-label=\"Pagination des clips\"]')"));
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-clip-card')].map(c => c.dataset.matchId);"),
              json::parse(R"(["TEST-3","TEST-9"])"));
    // TEST-0 is no favourite yet and has no card under the filter, so the full list must come back
    // before the next step.
    page.click_button("Tous");

    // Favourite toggle: clip.json on disk flips.
    ASSERT_TRUE(page.until("!!$('" + card("TEST-0") + " button[title=\"Marquer favori\"]')"));
    page.click(card("TEST-0") + " button[title=\"Marquer favori\"]");
    // The page's click returns before the file is necessarily rewritten, hence the polling. The
    // flag set here also decides the end of the test: it is why TEST-0 outlives the purge.
    ASSERT_TRUE(eventually([&] { return read_json(clip_root(home) / "TEST-0" / "clip.json").at("favorite") == true; }));
    EXPECT_TRUE(page.until("!!$('" + card("TEST-0") + " button[title=\"Retirer des favoris\"]')"));

    // Deletion through the confirmation dialog removes the folder.
    page.click(card("TEST-1") + " button[aria-label=\"Supprimer le clip\"]");
    ASSERT_TRUE(page.until("text('.qv-modal')?.includes('Supprimer le clip TEST-1 ? Cette action est définitive.')"));
    page.click(".qv-confirm-ok");
    // The folder on disk is checked apart from the card, so a card that is merely hidden would not
    // pass.
    ASSERT_TRUE(eventually([&] { return !fs::exists(clip_root(home) / "TEST-1"); }));
    EXPECT_TRUE(page.until("!$('" + card("TEST-1") + "') && text('.qv-clip-count') === '12 clips'"));

    // Export to the path the dialog answers: the whole video.
    const fs::path exported = home.root / "exports" / "copie.mp4";
    fs::create_directories(exported.parent_path());
    dialog_answers(s, json::value(exported.string()));
    page.click(card("TEST-2") + " .qv-clip-footer button");
    // The file can exist while it is still being copied, so the wait ends only when its size
    // equals the source's. The fixture video and the clip's full.mp4 have the same size, one being
    // a copy of the other.
    ASSERT_TRUE(eventually([&] { return fs::exists(exported) && fs::file_size(exported) == fs::file_size(video); }))
        << exported;
    // A cancelled dialog exports nothing.
    dialog_answers(s, nullptr);
    page.click(card("TEST-4") + " .qv-clip-footer button");
    EXPECT_TRUE(page.until("$('" + card("TEST-4") + " .qv-clip-footer button').textContent === 'Exporter'"));

    // Import of an outside file.
    const fs::path outside = home.root / "outside" / "partie.mp4";
    make_video(outside, 2);
    dialog_answers(s, json::value(outside.string()));
    page.click_button("Importer une capture…");
    // The imported clip gets an id of the program's making, so the test can look for its prefix
    // but not for a full name.
    ASSERT_TRUE(page.until("$$('.qv-clip-card').some(c => c.dataset.matchId.startsWith('IMPORT-'))"));

    // A test capture of this display.
    page.click_button("Test capture");
    ASSERT_TRUE(page.until("text('.qv-rec-title') === 'Enregistrement en cours'"));
    // The clock is compared as text. This works because its fields are padded with zeros: '00:02'
    // sorts after '00:01'. The first reading is kept, and a later one must be greater, which shows
    // that the clock keeps moving.
    const auto first = page.wait("text('.qv-rec-clock') >= '00:01'", "text('.qv-rec-clock')");
    ASSERT_TRUE(first.is_string()) << "the clock did not move";
    EXPECT_TRUE(page.until("text('.qv-rec-clock') > '" + std::string(first.as_string()) + "'"));
    EXPECT_TRUE(page.until("text('.qv-rec-line').includes('x264 (CPU)') && text('.qv-rec-line').includes('MANUAL-')"));
    s.screenshot("recording");
    page.click_button("Arrêter");
    // The id of a capture started from the page is not known in advance. It is read from the card
    // and then names the folder in which the video must lie.
    const auto manual = page.wait("$$('.qv-clip-card').find(c => c.dataset.matchId.startsWith('MANUAL-'))",
                                  "$$('.qv-clip-card').find(c => c.dataset.matchId.startsWith('MANUAL-')).dataset.matchId");
    ASSERT_TRUE(manual.is_string()) << "no MANUAL- card";
    const fs::path capture = clip_root(home) / std::string(manual.as_string()) / "full.mp4";
    ASSERT_TRUE(fs::exists(capture));
    EXPECT_GT(fs::file_size(capture), 0u);
    EXPECT_TRUE(page.until("text('.qv-rec-title') === 'Capture inactive'"));

    // A cap of 0 GiB: the purge keeps the favourites only.
    auto capped = s.invoke("studio_set_settings", json::object{{"settings", studio_settings("x264", 0)}});
    ASSERT_TRUE(capped.as_object().contains("ok")) << json::serialize(capped);
    page.click_button("Purger");
    ASSERT_TRUE(page.until("text('.qv-gauge')?.includes('purgés.')"));
    // The order of a directory iteration is unspecified, so the names are sorted before the
    // comparison. TEST-0 was made a favourite above, TEST-3 and TEST-9 were written as such; the
    // import and the capture must be gone with the rest.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(clip_root(home))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"TEST-0", "TEST-3", "TEST-9"}));
    EXPECT_TRUE(page.until("text('.qv-clip-count') === '3 clips'"));
    s.screenshot("purged");
}

// The stored encoder is a number where a name belongs, so the settings cannot be read. The studio
// must say so in an alert and draw no storage gauge. The alert is awaited first; the absence of
// the gauge means something only once the failure has reached the page.
TEST(LibraryScreens, StudioShowsASettingsReadFailure) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    write_settings(home, json::object{{"encoder", 5}});
    Session s(home, "library-studio-bad-settings");
    Page page{s};
    open(page, "/me/studio");
    ASSERT_TRUE(page.until("$$('[role=alert]').some(a => a.textContent.includes('Erreur lecture des paramètres'))"))
        << page.where() << "\n" << json::serialize(page.js("return document.body.innerText;"));
    EXPECT_EQ(page.js("return !!document.querySelector('.qv-gauge');"), json::value(false));
    s.screenshot();
}

// A clip the program recorded itself (a fragmented capture made whole at its
// stop): the editor's player knows its whole length and seeks past its first
// fragment, to where a marker near its end leads (the marker's offset less
// the editor's lead).
TEST(LibraryScreens, ClipEditorPlaysAndSeeksAClipTheProgramRecorded) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    write_settings(home, studio_settings("x264", 50));
    Session s(home, "library-editor-recorded");
    Page page{s};
    const std::string id = "MANUAL-1700000000900";
    auto started = s.invoke("studio_start_recording", json::object{{"matchId", id}});
    ASSERT_TRUE(started.as_object().contains("ok")) << json::serialize(started);
    // The length of the capture matters to the seek below. The marker lies one second before the
    // end and the editor starts 15 seconds before a marker, so a clip of 20 s gives a marker at 19
    // and a seek to 4 s. Even the shortest length accepted, 19 s, leads to 3 s, still beyond the
    // 2.5 s the test waits to pass.
    std::this_thread::sleep_for(20s);
    auto stopped = s.invoke("studio_stop_recording");
    ASSERT_TRUE(stopped.as_object().contains("ok") && !stopped.at("ok").is_null()) << json::serialize(stopped);
    json::object clip = stopped.at("ok").as_object();
    const std::int64_t length = clip.at("durationS").as_int64();
    ASSERT_GE(length, 19);
    const std::int64_t marker = length - 1;
    // The program's own clip record is kept and given a single event, so everything else in
    // clip.json stays as the recording left it. The file is rewritten before the editor is opened,
    // so that the page loads the marker with the clip.
    clip["events"] = json::array{event("dragon", "dragon", "Dragon", static_cast<double>(marker))};
    std::ofstream(clip_root(home) / id / "clip.json", std::ios::trunc) << json::serialize(clip);

    open(page, "/me/studio/" + id);
    // A readyState of at least 1 means that the browser has the metadata, without which the
    // duration is not a number.
    const auto ready = page.wait("$('video') && $('video').readyState >= 1", "$('video').duration");
    ASSERT_TRUE(ready.is_number()) << "the video did not load";
    EXPECT_NEAR(ready.to_number<double>(), static_cast<double>(length), 1.5);
    page.click(".qv-ce-marker[data-offset=\"" + std::to_string(marker) + "\"]");
    // Passing 2.5 s proves that the player left the start of the video; the closer check that
    // follows proves that it landed at the intended place.
    const auto at = page.wait("$('video').currentTime > 2.5", "$('video').currentTime");
    ASSERT_TRUE(at.is_number()) << "the seek stopped at the first fragment";
    EXPECT_NEAR(at.to_number<double>(), static_cast<double>(marker - 15), 1.0);
    s.screenshot("recorded");
}

// The clip holds two events of each of three kinds, which must give the three tracks Kills, Morts
// and Objectifs. The test then goes through a jump to a marker, a range set by hand, its export,
// the export of the focused moment, and an id that has no clip.
TEST(LibraryScreens, ClipEditorPlaysSeeksMarksAndExports) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path video = home.root / "fixture" / "long.mp4";
    make_video(video, 60);
    json::array events{event("kill", "kill_12", "Kill sur Zed", 12),    event("death", "death_20", "Mort", 20),
                       event("kill", "kill_28", "Double kill", 28),     event("dragon", "dragon_40", "Dragon", 40),
                       event("death", "death_47", "Mort", 47),          event("dragon", "dragon_55", "Dragon", 55)};
    write_clip(home, "EDIT-1", video, now_ms(), 60, false, std::move(events));
    Session s(home, "library-editor");
    Page page{s};
    open(page, "/me/studio/EDIT-1");

    const auto ready = page.wait("$('video') && $('video').readyState >= 1", "$('video').duration");
    ASSERT_TRUE(ready.is_number()) << "the video did not load";
    EXPECT_NEAR(ready.to_number<double>(), 60, 1);
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-ce-track')].map(b => b.textContent.trim());"),
              json::parse(R"(["◉ Kills","◉ Morts","◉ Objectifs"])"));

    page.click(".qv-ce-marker[data-offset=\"40\"]");
    // The marker at 40 s less the lead of 15 s puts the player at 25 s. The tolerance leaves room
    // for playback that goes on between the seek and the reading.
    const auto at = page.wait("$('video').currentTime > 20", "$('video').currentTime");
    ASSERT_TRUE(at.is_number());
    EXPECT_NEAR(at.to_number<double>(), 25, 1.5);
    EXPECT_TRUE(page.until("text('[aria-label=\"Moment en focus\"]').includes('Dragon')"));
    s.screenshot("focused");

    // In at ~25 s, out after a few seconds of playback, exported through the dialog.
    page.js("document.querySelector('video').pause(); document.querySelector('video').currentTime = 10; return null;");
    // Setting currentTime only starts a seek. The key is sent once the seek has ended, so that the
    // mark falls on the new position.
    ASSERT_TRUE(page.until("Math.abs($('video').currentTime - 10) < 0.1 && !$('video').seeking"));
    // The event is sent to the body and bubbles, so a listener on the document or the window
    // receives it as well.
    page.js("document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'i', bubbles: true})); return null;");
    page.js("document.querySelector('video').currentTime = 18.4; return null;");
    ASSERT_TRUE(page.until("Math.abs($('video').currentTime - 18.4) < 0.1 && !$('video').seeking"));
    page.js("document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'o', bubbles: true})); return null;");
    ASSERT_TRUE(page.until("text('[aria-label=\"Plage personnalisée\"]').includes('durée 0:08')"));
    const fs::path range = home.root / "exports" / "range.mp4";
    fs::create_directories(range.parent_path());
    dialog_answers(s, json::value(range.string()));
    page.click_button("Exporter la plage personnalisée");
    ASSERT_TRUE(eventually([&] { return fs::exists(range) && fs::file_size(range) > 0; }));
    // A file with some bytes in it may still be growing. The page's sign that the export is over,
    // its message or the button enabled again, is awaited before the file is probed for its
    // length.
    ASSERT_TRUE(page.until("text('[aria-label=\"Moment en focus\"]').includes('✓ Téléchargé') || "
                           "!$('[aria-label=\"Exporter la plage personnalisée\"]').disabled"));
    EXPECT_NEAR(probed_duration(range), 8.4, 1.0);

    // The focused moment's export.
    const fs::path moment = home.root / "exports" / "moment.mp4";
    // The moment in focus is still the Dragon at 40 s chosen earlier; setting the range did not
    // need another marker.
    dialog_answers(s, json::value(moment.string()));
    page.click_button("Télécharger ce moment");
    ASSERT_TRUE(eventually([&] { return fs::exists(moment) && fs::file_size(moment) > 0; }));
    s.screenshot("exported");

    page.go("/me/studio/NOPE-9");
    EXPECT_TRUE(page.until("document.body.textContent.includes('Capture introuvable (NOPE-9)')"));
}

// Edits most of the settings on the page, saves them and compares the whole stored object, then
// makes a second save fail. What the test does not touch, such as the output folder and the
// monitor, must come through the save unchanged.
TEST(LibraryScreens, RecordingSettingsSaveToTheStore) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    // The encoder starts as "auto", so choosing x264 on the page is a real change that the saved
    // file can show.
    json::object loaded = studio_settings("auto", 50);
    loaded["outputDir"] = (home.root / "videos").string();
    write_settings(home, loaded);
    Session s(home, "library-settings");
    Page page{s};
    open(page, "/settings");

    // The chips follow this machine's ffmpeg: x264 at least.
    auto caps = s.invoke("studio_get_capabilities");
    ASSERT_TRUE(caps.as_object().contains("ok")) << json::serialize(caps);
    // The chips are drawn before the detection answers (all unavailable):
    // wait for x264's, which this machine has, to turn on.
    ASSERT_TRUE(caps.at("ok").at("x264").as_bool());
    ASSERT_TRUE(page.until("$('.qv-encoder-chip[data-encoder=x264]')?.dataset.available === 'true'"));
    for (const char* e : {"nvenc", "amf", "qsv", "x264"}) {
        SCOPED_TRACE(e);
        // A data attribute is text in the page, so the boolean is compared as "true" or "false".
        const bool available = caps.at("ok").at(e).as_bool();
        EXPECT_EQ(page.js(std::string("return document.querySelector('.qv-encoder-chip[data-encoder=") + e +
                          "]').dataset.available;"),
                  json::value(available ? "true" : "false"));
    }
    page.click_button("x264 (CPU)");
    page.click_button("720p");
    page.click_button("30 fps");
    page.click_button("Élevé");

    // The hotkey field, with real key presses.
    page.js("const b = document.querySelector('button[aria-label=\"Raccourci marqueur\"]'); b.focus(); b.click();"
            " return null;");
    ASSERT_TRUE(page.until("text('.qv-hotkey-message') === 'Appuie sur la combinaison souhaitée…'"));
    const std::string ctrl = "\xEE\x80\x89", shift = "\xEE\x80\x88"; // WebDriver's Control and Shift keys
    json::array keys;
    // The modifiers go down before the letter and come up after it, so the letter is pressed while
    // both are held.
    for (const auto& k : {ctrl, shift, std::string("b")}) keys.push_back(json::object{{"type", "keyDown"}, {"value", k}});
    for (const auto& k : {std::string("b"), shift, ctrl}) keys.push_back(json::object{{"type", "keyUp"}, {"value", k}});
    s.call(boost::beast::http::verb::post, "/actions",
           json::object{{"actions", json::array{json::object{{"type", "key"}, {"id", "keyboard"}, {"actions", keys}}}}});
    EXPECT_TRUE(page.until("text('button[aria-label=\"Raccourci marqueur\"]') === 'Ctrl + Maj + B'"))
        << json::serialize(page.js("return document.querySelector('button[aria-label=\"Raccourci marqueur\"]').textContent;"));

    // The field holds the loaded 50. Selecting its text makes the typed digit replace it instead
    // of joining it.
    page.js("const i = document.querySelector('input[aria-label=\"Limite stockage en Go\"]'); i.select(); return null;");
    page.type("input[aria-label=\"Limite stockage en Go\"]", "3\xEE\x80\x84"); // 3, then Tab
    // The field corrects a value that is too small when it is left: the typed 3 becomes 5, and 5
    // is also what the save must contain.
    EXPECT_TRUE(page.until("$('input[aria-label=\"Limite stockage en Go\"]').value === '5'"));
    s.screenshot("edited");

    page.click_button("Enregistrer");
    ASSERT_TRUE(page.until("text('.qv-save-status') === 'Enregistré'"));
    // The file is read only after the page has reported the save, so the content is no longer the
    // one that was seeded.
    const auto saved = read_json(settings_file(home)).at("studio_settings");
    // The expectation starts from the loaded settings and changes just the edited keys. The hotkey
    // reads 'Ctrl + Maj + B' on the page but is stored in its neutral form, CmdOrCtrl+Shift+B.
    json::object expected = loaded;
    expected["encoder"] = "x264";
    expected["resolution"] = "p720";
    expected["fps"] = "fps30";
    expected["bitrate"] = "high";
    expected["hotkeyBookmark"] = "CmdOrCtrl+Shift+B";
    expected["storageCapGb"] = 5;
    EXPECT_EQ(saved, json::value(expected));

    // The store cannot be written (a folder in the file's place, which stops
    // even a root user's rename): the message, and the edits stay.
    page.click_button("1440p");
    const fs::path file = settings_file(home);
    // The content is kept so that the store can be put back once the failure has been seen.
    const std::string kept = read_file(file);
    fs::remove(file);
    fs::create_directories(file / "blocker");
    page.click_button("Enregistrer");
    // The status may still show the success of the first save, so the wait is for the word that
    // begins a failure.
    const auto failed = page.wait("text('.qv-save-status').startsWith('Échec')", "text('.qv-save-status')");
    // The store is restored before the result is checked, since a failed ASSERT would end the test
    // and leave the folder in its place.
    fs::remove_all(file);
    std::ofstream(file) << kept;
    ASSERT_TRUE(failed.is_string()) << "no failure shown";
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // message's prefix. The rest, the system's reason, is left open.
    EXPECT_EQ(std::string(failed.as_string()).rfind("Échec de l'enregistrement : infrastructure failure: ", 0), 0u)
        << failed;
    // The button must still be pressed: a failed save does not set the form back to the stored
    // values.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('button')].find(b => b.textContent === '1440p')"
                      ".getAttribute('aria-pressed');"),
              json::value("true"));
    s.screenshot("failed");
}

namespace {

// The League client with its replay folder and account, and the statistics
// service with the detail of one match.
class ReplayLibrary : public ::testing::Test {
protected:
    // Everything the program reads is prepared before the Session is created: the replay files,
    // the lockfile, both peers' answers and the installation settings. An early exit from here
    // leaves session_ null, which TearDown allows for.
    void SetUp() override {
        E2E_REQUIRE_DISPLAY();
        home_ = std::make_unique<TempHome>();
        appdata_ = home_->root / "appdata";
        rofls_ = home_->root / "Replays";
        fs::create_directories(rofls_);
        // Size and age are both checked on the page. The sizes add up to 17,002,000 bytes, which
        // at 1,048,576 bytes to the MB is the footer's 16.2 MB, and the first file alone is 11.4
        // MB. The ages of 12 and 13 days must show as about to expire.
        rofl(7212345678, 12'000'000, "12 days ago"); // indexed, downloaded from Zéphyr's history
        rofl(4001, 2'000, "13 days ago");            // no saved perspective: the account's, not indexed
        rofl(4002, 5'000'000, "1 hour ago");         // another player's
        // The lockfile carries the port and password of the fake client. The program is led to it
        // by LOCALAPPDATA, set to the same folder when the session is created.
        quorvane::testing::write_file_atomically(appdata_ / "Riot Games" / "League of Legends" / "lockfile",
                                                 quorvane::testing::lockfile_text(lcu_.port(), lcu_.password(), 4242));
        // The client answers the path as a bare JSON string, hence the path is serialized on its
        // own and not inside an object.
        lcu_.on("GET", "/lol-replays/v1/rofls/path", FakeResponse::json(json::serialize(json::value(rofls_.string()))));
        lcu_.on("POST", "/lol-replays/v1/rofls/scan", FakeResponse::with_status(204));
        lcu_.on("GET", "/lol-replays/v1/configuration",
                FakeResponse::json(R"({"gameVersion":"15.12.690.1","isReplaysEnabled":true,)"
                                   R"("minutesUntilReplayConsideredLost":90})"));
        lcu_.on("GET", "/lol-summoner/v1/current-summoner",
                FakeResponse::json(read_file(fs::path(QUORVANE_SOURCE_DIR) /
                                             "tests/fixtures/lcu/lol-summoner/v1/current-summoner.json")));
        stats_.on("GET", "/v1/matches/EUW1_7212345678",
                  FakeResponse::json(read_file(fs::path(QUORVANE_SOURCE_DIR) /
                                               "tests/fixtures/stats_service/v1/matches/EUW1_7212345678.json")));
        // A single plain-http peer plays the statistics service and all four static-data hosts.
        const std::string url = stats_.base_url();
        write_installation_file(*home_, json::object{{"serviceBaseUrl", url},
                                                     {"writeToken", "e2e-library-token"},
                                                     {"staticData", {{"dataDragon", url},
                                                                     {"communityDragon", url},
                                                                     {"medals", url},
                                                                     {"wiki", url}}}});
        session_ = std::make_unique<Session>(
            *home_, "library-replays-" + test_name(),
            std::map<std::string, std::string>{{"LOCALAPPDATA", appdata_.string()}, {"QUORVANE_API_URL", url}});
    }
    // Runs after a failed test body too, so the last state of the window is kept for those cases.
    void TearDown() override {
        if (session_) session_->screenshot();
    }
    // Writes a replay file of exactly `size` filler bytes and sets its modification time with
    // touch, which accepts phrases such as "13 days ago". The stream is a temporary and is closed
    // at the end of its statement, before touch runs; a later write would reset the time. Tests
    // call this again to add a replay or to put one back.
    void rofl(std::int64_t game_id, std::size_t size, const std::string& when) {
        const fs::path file = rofls_ / ("EUW1-" + std::to_string(game_id) + ".rofl");
        std::ofstream(file) << std::string(size, 'r');
        const std::string touch = "touch -d '" + when + "' '" + file.string() + "'";
        ASSERT_EQ(std::system(touch.c_str()), 0);
    }
    Session& s() { return *session_; }

    // The order of the members matters, as they are destroyed from last to first: the session ends
    // before the home folder is removed, and the peers it talks to go last.
    FakePeer lcu_;
    FakePeer stats_{FakePeerOptions::plain_http()};
    std::unique_ptr<TempHome> home_;
    fs::path appdata_, rofls_;
    std::unique_ptr<Session> session_;
};

} // namespace

TEST_F(ReplayLibrary, GroupsCardsDeletionAndAClosedClient) {
    // The indexed match was played by Zéphyr#EUW, whose perspective it was downloaded from.
    for (auto [id, name, tag] : {std::tuple{7212345678LL, "zéphyr", "euw"}, std::tuple{4002LL, "Autre", "EUW"}}) {
        // The perspective saved for the first replay is in lower case, yet it must lead to the
        // heading ZÉPHYR#EUW. Replay 4001 gets none and so falls to the account's own group.
        auto r = s().invoke("save_replay_perspective", json::object{{"gameId", id}, {"gameName", name}, {"tagLine", tag}});
        ASSERT_TRUE(r.as_object().contains("ok")) << json::serialize(r);
    }
    Page page{s()};
    open(page, "/me/replays");
    ASSERT_TRUE(page.until("$$('.qv-replay-group').length === 3")) << page.where();
    // textContent joins neighbouring elements without a space. "EUW1 replay" is therefore the tag
    // EUW followed by the count "1 replay", not a tag EUW1.
    EXPECT_EQ(page.js("return [...document.querySelectorAll('.qv-replay-group-head')].map(h => h.textContent);"),
              json::parse(R"(["▸MOI · NOVA LUMIÈRE#EUW1 replay","▸AUTRE#EUW1 replay","▸ZÉPHYR#EUW1 replay"])"));
    EXPECT_TRUE(page.until("text('.qv-replay-footer') === '3 replays · 16.2 MB total'"))
        << json::serialize(page.js("return document.querySelector('.qv-replay-footer')?.textContent;"));
    const std::string indexed = "[data-game-id=\"7212345678\"]";
    EXPECT_TRUE(page.until("!!$('" + indexed + " .qv-mr-cell')"));
    EXPECT_TRUE(page.until("text('" + indexed + " .qv-replay-top').includes('11.4 MB') && "
                           "text('" + indexed + " .qv-replay-top').includes('Expire dans')"));
    EXPECT_TRUE(page.until("text('[data-game-id=\"4001\"]').includes('Partie #4001 — match non indexé côté serveur.') && "
                           "text('[data-game-id=\"4001\"] .qv-replay-top').includes('Expire dans <1j')"));
    // This file is an hour old and shows 13 whole days left, while the one of 13 days shows less
    // than one: both fit a life of 14 days, rounded down.
    EXPECT_TRUE(page.until("text('[data-game-id=\"4002\"] .qv-replay-top').includes('13j restants')"));
    s().screenshot("groups");

    // Deleting through the dialog removes the file and the card.
    page.click("[data-game-id=\"4002\"] button[aria-label=\"Supprimer ce replay du disque\"]");
    ASSERT_TRUE(page.until("text('.qv-modal')?.includes('Le fichier .rofl de la partie #4002')"));
    page.click(".qv-confirm-ok");
    ASSERT_TRUE(eventually([&] { return !fs::exists(rofls_ / "EUW1-4002.rofl"); }));
    // The group held this one card, so it has to go together with it.
    EXPECT_TRUE(page.until("!$('[data-game-id=\"4002\"]') && $$('.qv-replay-group').length === 2"));

    // A file that cannot be removed (a non-empty folder in its place, which
    // even a root user cannot unlink): the card says so.
    const fs::path stuck = rofls_ / "EUW1-4001.rofl";
    fs::remove(stuck);
    fs::create_directories(stuck / "blocker");
    page.click("[data-game-id=\"4001\"] button[aria-label=\"Supprimer ce replay du disque\"]");
    ASSERT_TRUE(page.until("!!$('.qv-modal')"));
    page.click(".qv-confirm-ok");
    const auto failed = page.wait("text('[data-game-id=\"4001\"] [role=alert]')", "text('[data-game-id=\"4001\"] [role=alert]')");
    ASSERT_TRUE(failed.is_string()) << "no deletion error";
    EXPECT_NE(std::string(failed.as_string()).find("Suppression impossible : "), std::string::npos) << failed;
    EXPECT_TRUE(fs::exists(stuck / "blocker"));
    // The folder gives way to a file of the same size and age as before, because the last step of
    // the test counts this card again.
    fs::remove_all(stuck);
    rofl(4001, 2'000, "13 days ago");

    // The client goes: the list stays and no error box shows.
    fs::remove(appdata_ / "Riot Games" / "League of Legends" / "lockfile");
    lcu_.clear_routes();
    lcu_.set_default(FakeResponse::with_status(503));
    std::this_thread::sleep_for(17s); // past the list's 15 s refresh
    // The two cards left are 7212345678 and 4001; 4002 was deleted above.
    EXPECT_EQ(page.js("return document.querySelectorAll('.qv-replay-card').length;"), json::value(2));
    EXPECT_EQ(page.js("return document.body.textContent.includes('Replays indisponibles');"), json::value(false));
}

TEST_F(ReplayLibrary, AFinishedDownloadLightsTheSidebarDotUntilItsCardIsSeen) {
    // A match of the client's current patch whose replay is not on disk yet.
    const std::int64_t game_id = 7300000001;
    const std::string match_id = "EUW1_" + std::to_string(game_id);
    // The detail of the indexed match is reused with another id and with the very gameVersion that
    // the fake client reports in its configuration, so the replay counts as playable on the
    // current patch and can be offered for download. The route is added before the page for this
    // match is opened.
    auto detail = json::parse(read_file(fs::path(QUORVANE_SOURCE_DIR) /
                                        "tests/fixtures/stats_service/v1/matches/EUW1_7212345678.json"));
    detail.as_object()["matchId"] = match_id;
    detail.as_object()["gameVersion"] = "15.12.690.1";
    stats_.on("GET", "/v1/matches/" + match_id, FakeResponse::json(json::serialize(detail)));
    // The client's state of that replay: downloading once asked, found once its file is written.
    // (Shared with the client's handlers, which outlive this body.)
    struct ClientState {
        std::mutex m;
        std::string state = "download";
        void set(const char* s) {
            std::lock_guard lock(m);
            state = s;
        }
    };
    auto client = std::make_shared<ClientState>();
    // The state moves in one direction: "download" at first, "downloading" once the page's POST
    // arrives, "found" when the test sets it. Progress follows from it, 40 until the end and then
    // 100. The lock is needed because the test body changes the state while the client may be
    // answering.
    lcu_.on("GET", "/lol-replays/v1/metadata/" + std::to_string(game_id), [client, game_id](const RecordedRequest&) {
        std::lock_guard lock(client->m);
        return FakeResponse::json("{\"gameId\":" + std::to_string(game_id) + ",\"state\":\"" + client->state +
                                  "\",\"downloadProgress\":" + (client->state == "found" ? "100" : "40") + "}");
    });
    lcu_.on("POST", "/lol-replays/v1/rofls/" + std::to_string(game_id) + "/download/graceful",
            [client](const RecordedRequest&) {
                // set takes the lock itself, so the handler must not already hold it: the mutex is
                // not recursive.
                client->set("downloading");
                return FakeResponse::with_status(204);
            });

    Page page{s()};
    open(page, "/m/" + match_id);
    const std::string dot = "nav a[href=\"/me/replays\"] [data-testid=new-replays-dot]";
    const std::string badge = "nav a[href=\"/me/replays\"] .qv-count-badge";
    // The badge is awaited at 3, the files made by SetUp, so that the 4 seen later can come only
    // from the new one.
    ASSERT_TRUE(page.until("$('" + badge + "')?.getAttribute('aria-label') === '3 replays'"));
    ASSERT_TRUE(page.until("$('.qv-replay-full')?.dataset.look === 'download'")) << page.text();
    page.press(".qv-replay-full");
    // The client's own answer (its progress), not only the page's wait for the request.
    ASSERT_TRUE(page.until("$('.qv-replay-full').dataset.look === 'downloading' && "
                           "$('.qv-replay-full').textContent.includes('40 %')")) << page.text();
    EXPECT_TRUE(page.until("!$('" + dot + "')")) << "no dot while the download runs";

    // The file is written before the state becomes "found". In the other order a poll could see
    // the end of the download and renew the list while the file was still missing.
    rofl(game_id, 3'000, "now");
    client->set("found");
    // The next poll sees the end: the dot, and the list renewed with the file.
    EXPECT_EQ(page.wait("$('" + dot + "')", "$('" + dot + "').title"), json::value("1 nouveau replay téléchargé"));
    EXPECT_TRUE(page.until("$('" + badge + "').getAttribute('aria-label') === '4 replays'"));
    EXPECT_TRUE(page.until("$('.qv-replay-full').dataset.look === 'downloaded'"));
    auto el = s().call(boost::beast::http::verb::post, "/element",
                       json::object{{"using", "css selector"}, {"value", dot}});
    // WebDriver answers an element as an object with a single entry whose value is the element's
    // id. That id is used to ask the browser whether the dot is really displayed, which its mere
    // presence in the document does not prove.
    const std::string dot_id(el.as_object().begin()->value().as_string());
    EXPECT_EQ(s().call(boost::beast::http::verb::get, "/element/" + dot_id + "/displayed"), json::value(true));
    s().screenshot("dot");

    // Opening the library keeps it; the pointer over the new card clears it.
    page.go("/me/replays");
    const std::string card = "[data-game-id=\"" + std::to_string(game_id) + "\"]";
    ASSERT_TRUE(page.until("$('" + card + "')?.classList.contains('qv-replay-recent')")) << page.text();
    EXPECT_TRUE(page.until("!!$('" + dot + "')"));
    // WebDriver rejects a pointer move to a point outside the viewport, so the card is first
    // scrolled to the middle.
    s().execute("document.querySelector(arguments[0]).scrollIntoView({block: 'center'}); return null;",
                json::array{json::value(card)});
    auto found = s().call(boost::beast::http::verb::post, "/element",
                          json::object{{"using", "css selector"}, {"value", card}});
    const json::object card_ref = found.as_object();
    // With the element as origin, x and y count from its centre, so 0 and 0 put the pointer on the
    // middle of the card. The whole element reference is passed, not just its id.
    json::object move{{"type", "pointerMove"}, {"duration", 0}, {"origin", card_ref}, {"x", 0}, {"y", 0}};
    s().call(boost::beast::http::verb::post, "/actions",
             json::object{{"actions", json::array{json::object{{"type", "pointer"},
                                                               {"id", "mouse"},
                                                               {"parameters", {{"pointerType", "mouse"}}},
                                                               {"actions", json::array{move}}}}}});
    // The dot in the sidebar and the mark on the card must go together, from the one movement of
    // the pointer.
    EXPECT_TRUE(page.until("!$('" + dot + "') && !$('" + card + "').classList.contains('qv-replay-recent')"))
        << page.text();
}
