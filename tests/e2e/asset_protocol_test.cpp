// Clip videos through the asset protocol: a file under ~/.quorvane plays and
// seeks in a <video>; one outside the folder is refused.

#include "e2e_support.hpp"

using namespace e2e;

namespace {

// The address the interface builds for a local file: the shell's asset base
// followed by the percent-encoded absolute path.
std::string asset_url(const std::string& base, const fs::path& p) { return base + percent_encode_component(p.string()); }

void make_clip(const fs::path& out) {
    fs::create_directories(out.parent_path());
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=3:size=320x240:rate=25 "
                            "-pix_fmt yuv420p -c:v libx264 -movflags +faststart '" +
                            out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(fs::exists(out));
}

// Loads the URL into a muted <video>, waits for readyState 4, seeks to 2 s,
// plays and reports; or reports the media error.
constexpr const char* kPlayScript = R"JS(
const [url, done] = arguments;
const v = document.createElement('video');
v.muted = true; v.preload = 'auto';
document.body.appendChild(v);
const started = Date.now();
let finished = false;
const finish = (r) => { if (!finished) { finished = true; done(r); } };
v.addEventListener('error', () => finish({error: v.error ? v.error.code : -1, readyState: v.readyState}));
v.src = url;
const waitReady = () => {
  if (v.readyState >= 4) {
    const ready = v.readyState;
    v.addEventListener('seeked', () => {
      const afterSeek = v.currentTime;
      v.play().catch(() => {});
      setTimeout(() => finish({ready, duration: v.duration, afterSeek, later: v.currentTime}), 600);
    }, {once: true});
    v.currentTime = 1.0;
  } else if (Date.now() - started > 30000) {
    finish({timeout: true, readyState: v.readyState});
  } else {
    setTimeout(waitReady, 100);
  }
};
waitReady();
)JS";

} // namespace

TEST(AssetProtocol, AClipInsideTheFolderPlaysAndSeeksOneOutsideIsRefused) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path inside = home.home / ".quorvane" / "clips" / "match 1" / "full.mp4";
    const fs::path outside = home.root / "elsewhere" / "full.mp4";
    make_clip(inside);
    make_clip(outside);
    // A symlink inside the folder that leads out of it is refused too.
    const fs::path link = home.home / ".quorvane" / "clips" / "escape.mp4";
    fs::create_symlink(outside, link);

    Session s(home, "asset-protocol");
    const std::string base(s.execute("return window.__QUORVANE__.assetBase;").as_string());
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;

    auto played = s.execute_async(kPlayScript, json::array{json::value(asset_url(base, inside))});
    ASSERT_TRUE(played.as_object().contains("ready")) << json::serialize(played);
    EXPECT_EQ(played.at("ready").to_number<int>(), 4);
    EXPECT_NEAR(played.at("duration").to_number<double>(), 3.0, 0.2);
    EXPECT_NEAR(played.at("afterSeek").to_number<double>(), 1.0, 0.1);
    EXPECT_GT(played.at("later").to_number<double>(), played.at("afterSeek").to_number<double>());
    s.screenshot("playing");

    for (const auto& refused : {outside, link}) {
        SCOPED_TRACE(refused.string());
        auto r = s.execute_async(kPlayScript, json::array{json::value(asset_url(base, refused))});
        EXPECT_TRUE(r.as_object().contains("error")) << json::serialize(r);
    }
    // Without the token nothing is served.
    const std::string no_token = base.substr(0, base.rfind('/', base.size() - 2) + 1) + "x/" + percent_encode_component(inside.string());
    auto nt = s.execute_async(kPlayScript, json::array{json::value(no_token)});
    EXPECT_TRUE(nt.as_object().contains("error")) << json::serialize(nt);
    // The same refusal through "..".
    const std::string dotdot = asset_url(base, (home.home / ".quorvane" / ".." / ".." / "elsewhere" / "full.mp4").string());
    auto r = s.execute_async(kPlayScript, json::array{json::value(dotdot)});
    EXPECT_TRUE(r.as_object().contains("error")) << json::serialize(r);
}
