// The clip studio's file commands from the real window: a video imported
// through studio_import_clip, a range of it cut by ffmpeg, its absolute path
// served by the media endpoint of the page's asset base (a Range request
// answers its first bytes), and the system opener's failure for a clip that
// does not exist.

#include "e2e_support.hpp"
#include "../fixtures/media_probe.hpp"

using namespace e2e;
using quorvane::testing::probed_duration;

namespace {

struct RangeAnswer {
    unsigned status = 0;
    std::string content_range;
    std::string body;
};

// GET `url` ("http://127.0.0.1:<port>/<path>") with "Range: bytes=0-<last>".
RangeAnswer get_range(const std::string& url, unsigned last) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    const std::string rest = url.substr(std::string_view("http://").size());
    const std::string authority = rest.substr(0, rest.find('/'));
    const auto port = static_cast<unsigned short>(std::stoi(authority.substr(authority.find(':') + 1)));
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(20s);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    http::request<http::empty_body> req{http::verb::get, rest.substr(authority.size()), 11};
    req.set(http::field::host, authority);
    req.set(http::field::range, "bytes=0-" + std::to_string(last));
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return {res.result_int(), std::string(res[http::field::content_range]), res.body()};
}

} // namespace

TEST(ClipStudio, ImportExportARangeAndServeTheClipFromItsAbsolutePath) {
    E2E_REQUIRE_DISPLAY();
    TempHome home;
    const fs::path source = home.root / "outside" / "match.mkv";
    fs::create_directories(source.parent_path());
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                             "-pix_fmt yuv420p -c:v libx264 -g 25 '" + source.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    Session s(home, "clip-studio");
    auto imported = s.invoke("studio_import_clip", json::object{{"source", source.string()}});
    ASSERT_TRUE(imported.as_object().contains("ok")) << json::serialize(imported);
    const std::string id(imported.at("ok").at("matchId").as_string());
    EXPECT_EQ(id.rfind("IMPORT-", 0), 0u) << id;
    EXPECT_EQ(imported.at("ok").at("source"), "imported");
    auto listed = s.invoke("studio_list_clips");
    ASSERT_TRUE(listed.as_object().contains("ok")) << json::serialize(listed);
    ASSERT_EQ(listed.at("ok").as_array().size(), 1u);
    EXPECT_EQ(listed.at("ok").as_array()[0].at("matchId"), json::value(id));

    // An imported clip has no known length: the range is cut as asked, from
    // the keyframe before its start (one a second), give or take the
    // Matroska source's millisecond timestamps.
    const fs::path cut = home.root / "exports" / "new folder" / "cut.mp4";
    auto exported = s.invoke("studio_export_range",
                             json::object{{"matchId", id}, {"startS", 1.0}, {"endS", 4.0}, {"destination", cut.string()}});
    ASSERT_TRUE(exported.as_object().contains("ok")) << json::serialize(exported);
    EXPECT_TRUE(exported.at("ok").is_null());
    const double d = probed_duration(cut);
    EXPECT_GE(d, 2.95);
    EXPECT_LE(d, 4.2);

    auto path = s.invoke("studio_clip_absolute_path", json::object{{"matchId", id}});
    ASSERT_TRUE(path.as_object().contains("ok")) << json::serialize(path);
    const fs::path video(std::string(path.at("ok").as_string()));
    EXPECT_TRUE(video.is_absolute()) << video;
    EXPECT_EQ(video, home.home / ".quorvane" / "clips" / id / "full.mp4");

    const std::string base(s.execute("return window.__QUORVANE__.assetBase;").as_string());
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
    const RangeAnswer first = get_range(base + percent_encode_component(video.string()), 31);
    EXPECT_EQ(first.status, 206u);
    EXPECT_EQ(first.content_range, "bytes 0-31/" + std::to_string(fs::file_size(source)));
    EXPECT_EQ(first.body, read_file(source).substr(0, 32));

    // The system opener (GIO) cannot open a video that is not there.
    auto played = s.invoke("studio_play_clip", json::object{{"matchId", "EUW1_404"}});
    ASSERT_TRUE(played.as_object().contains("error")) << json::serialize(played);
    const std::string err(played.at("error").as_string());
    EXPECT_EQ(err.rfind("opener: ", 0), 0u) << err;
    EXPECT_NE(err.find("EUW1_404"), std::string::npos) << err;
    EXPECT_NE(err.find(std::make_error_code(std::errc::no_such_file_or_directory).message()), std::string::npos) << err;
}
