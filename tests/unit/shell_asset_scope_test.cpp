/*
 * Checks which files may be served from below a root directory, and how a Range header selects
 * bytes of a file. The fixture builds a real directory tree with symlinks, because resolving a
 * request depends on what is on disk. Requests come in plain or percent-encoded, and a granted one
 * yields the canonical path. The remaining tests work on text and numbers alone and need no
 * fixture.
 */
#include "shell/core/asset_scope.hpp"
#include "shell/core/range.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
namespace shell = quorvane::shell;

namespace {

// home/.quorvane/clips/EUW1_1/full.mp4, a sibling home/.quorvane-other/x.mp4,
// home/outside.mp4 and a symlink inside the scope leading out.
class AssetScope : public ::testing::Test {
protected:
    // Builds the tree anew for each test. The directories come first, since touch creates no
    // parents. link-out.mp4 and home-again lie inside the root but lead out of it, while
    // link-in.mp4 lies outside and leads in, so the tests can tell a path's spelling from its
    // target.
    void SetUp() override {
        home_ = scratch_.path() / "home";
        root_ = home_ / ".quorvane";
        fs::create_directories(root_ / "clips" / "EUW1_1");
        fs::create_directories(home_ / ".quorvane-other");
        touch(root_ / "clips" / "EUW1_1" / "full.mp4");
        touch(root_ / "top.mp4");
        touch(home_ / ".quorvane-other" / "x.mp4");
        touch(home_ / "outside.mp4");
        fs::create_symlink(home_ / "outside.mp4", root_ / "clips" / "link-out.mp4");
        fs::create_symlink(root_ / "clips" / "EUW1_1" / "full.mp4", home_ / "link-in.mp4");
        fs::create_directory_symlink(home_, root_ / "clips" / "home-again");
    }

    // Writes one byte through a temporary stream, which closes the file at once. A failed open
    // goes unreported here.
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // The address form: the absolute path encoded as one URI component.
    static std::string encode(const std::string& path) {
        std::string out;
        // The bytes are read as unsigned because isalnum is undefined for negative values, and a
        // negative char would also print as more than two hex digits.
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                // Room for the percent sign, two hex digits and the closing null: "/" becomes
                // "%2F".
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    }

    quorvane::testing::TempDir scratch_{"quorvane-scope-"};
    fs::path home_, root_;
};

} // namespace

TEST_F(AssetScope, ServesFilesInsideTheRootAtAnyDepth) {
    const fs::path clip = root_ / "clips" / "EUW1_1" / "full.mp4";
    // Every case below names this one file in another way, so all must resolve to the same
    // canonical path. Taking the expected path through canonical also covers a temporary directory
    // that is itself reached by a symlink.
    const auto canonical_clip = fs::canonical(clip);
    struct Case { std::string request; };
    const Case cases[] = {
        {clip.string()},
        {encode(clip.string())},
        {"/" + encode(clip.string())},  // as taken from asset://localhost/<encoded>
        {(root_ / "clips" / "." / "EUW1_1" / "full.mp4").string()},
        {(root_ / "clips" / "x" / ".." / "EUW1_1" / "full.mp4").string()},
        {(home_ / "link-in.mp4").string()},  // a symlink from outside into the scope
    };
    // The case with "x/.." needs this directory: the file system fails on a missing x even when
    // ".." follows it. The cases above only hold text, so creating it now is early enough.
    fs::create_directories(root_ / "clips" / "x");
    for (const auto& c : cases) {
        auto resolved = shell::resolve_scoped_path(c.request, home_ / ".quorvane");
        ASSERT_TRUE(resolved.has_value()) << c.request;
        EXPECT_EQ(*resolved, canonical_clip) << c.request;
    }
    // An empty result compares unequal to a path, so this one check covers both refusal and a
    // wrong file.
    EXPECT_EQ(shell::resolve_scoped_path((root_ / "top.mp4").string(), root_), fs::canonical(root_ / "top.mp4"));
}

// Most of these name files that do exist, so they are refused for where they lead. An encoded ".."
// must count like a plain one: "/%2e%2e/outside.mp4" decodes to "/../outside.mp4", which leaves
// the root. With "%00", a C string would end at full.mp4, a real file, so the zero byte has to be
// noticed before the path is opened.
TEST_F(AssetScope, RefusesEverythingElse) {
    const std::string r = root_.string();
    const std::string cases[] = {
        (home_ / "outside.mp4").string(),
        r + "/../outside.mp4",
        r + "/clips/../../outside.mp4",
        r + "/%2e%2e/outside.mp4",
        r + "%2F%2E%2E%2Foutside.mp4",
        encode(r + "/../outside.mp4"),
        r + "/clips/link-out.mp4",           // symlink leading out
        r + "/clips/home-again/outside.mp4", // directory symlink leading out
        (home_ / ".quorvane-other" / "x.mp4").string(),  // sibling sharing the root's name as a prefix
        r,                                   // the root itself is no file of it
        r + "/",
        r + "/clips/missing.mp4",
        "clips/EUW1_1/full.mp4",             // relative
        "",
        r + "/clips/EUW1_1/full.mp4%00.txt",
        "/etc/passwd",
    };
    for (const auto& c : cases) EXPECT_FALSE(shell::resolve_scoped_path(c, root_).has_value()) << c;
}

// The requested file exists, so a missing file is not what causes the refusal.
TEST_F(AssetScope, MissingRootRefusesAll) {
    EXPECT_FALSE(shell::resolve_scoped_path((home_ / "outside.mp4").string(), home_ / "nope").has_value());
}

// A plain prefix test would take "/h/.quorvane-other/a" for a path inside "/h/.quorvane". The root
// is not inside itself, and a slash at its end changes nothing.
TEST(PathInside, ComparesWholeComponents) {
    struct Case { const char* path; const char* root; bool inside; };
    const Case cases[] = {
        {"/h/.quorvane/a", "/h/.quorvane", true},
        {"/h/.quorvane/a/b/c", "/h/.quorvane", true},
        {"/h/.quorvane/a", "/h/.quorvane/", true},
        {"/h/.quorvane", "/h/.quorvane", false},
        {"/h/.quorvane-other/a", "/h/.quorvane", false},
        {"/h/.quorvanex", "/h/.quorvane", false},
        {"/h", "/h/.quorvane", false},
        {"/x", "/", true},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::path_is_inside(c.path, c.root), c.inside) << c.path << " in " << c.root;
}

// Both ends of a range are inclusive, so the last byte of a 1000-byte file is 999. "bytes=-100"
// asks for the final 100 bytes: 1000 - 100 = 900, giving 900 to 999. An end past the file is cut
// to 999, but a start at 1000 or beyond is refused. The largest 64-bit number is still read and
// cut, while one more, 18446744073709551616, does not fit and is refused. An empty file satisfies
// no range.
TEST(Range, ParseTable) {
    using shell::ByteRange;
    using shell::RangeNotSatisfiable;
    struct Case { std::string_view header; std::uint64_t size; shell::RangeRequest expected; };
    const Case cases[] = {
        // no header or one we ignore: whole file
        {"", 1000, std::monostate{}},
        {"   ", 1000, std::monostate{}},
        {"items=0-5", 1000, std::monostate{}},
        {"bytes=0-1,5-9", 1000, std::monostate{}},
        // single ranges
        {"bytes=0-", 1000, ByteRange{0, 999}},
        {"bytes=500-", 1000, ByteRange{500, 999}},
        {"bytes=0-0", 1000, ByteRange{0, 0}},
        {"bytes=100-199", 1000, ByteRange{100, 199}},
        {"bytes=999-999", 1000, ByteRange{999, 999}},
        {"bytes=900-5000", 1000, ByteRange{900, 999}},
        {"bytes=-100", 1000, ByteRange{900, 999}},
        {"bytes=-5000", 1000, ByteRange{0, 999}},
        {"Bytes = 10 - 20 ", 1000, ByteRange{10, 20}},
        {"bytes=0-18446744073709551615", 1000, ByteRange{0, 999}},
        // not satisfiable or malformed: 416
        {"bytes=1000-", 1000, RangeNotSatisfiable{}},
        {"bytes=1000-1001", 1000, RangeNotSatisfiable{}},
        {"bytes=20-10", 1000, RangeNotSatisfiable{}},
        {"bytes=-0", 1000, RangeNotSatisfiable{}},
        {"bytes=0-", 0, RangeNotSatisfiable{}},
        {"bytes=-5", 0, RangeNotSatisfiable{}},
        {"bytes=", 1000, RangeNotSatisfiable{}},
        {"bytes=-", 1000, RangeNotSatisfiable{}},
        {"bytes=abc", 1000, RangeNotSatisfiable{}},
        {"bytes=a-b", 1000, RangeNotSatisfiable{}},
        {"bytes=+1-2", 1000, RangeNotSatisfiable{}},
        {"bytes=1-2-3", 1000, RangeNotSatisfiable{}},
        {"bytes=18446744073709551616-", 1000, RangeNotSatisfiable{}},
        {"bytes 0-1", 1000, RangeNotSatisfiable{}},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::parse_range(c.header, c.size), c.expected) << c.header << " / " << c.size;
}

TEST(Range, ContentRangeHeaders) {
    EXPECT_EQ(shell::content_range({0, 999}, 1000), "bytes 0-999/1000");
    EXPECT_EQ(shell::content_range({500, 500}, 1000), "bytes 500-500/1000");
    EXPECT_EQ(shell::content_range_unsatisfied(1000), "bytes */1000");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // Both ends count, so the length is 19 - 10 + 1 = 10.
    EXPECT_EQ((shell::ByteRange{10, 19}.length()), 10u);
}
