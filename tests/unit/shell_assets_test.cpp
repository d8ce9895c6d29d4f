/*
 * Checks how a request path is turned into one of the files embedded in the program, and the text
 * handling this rests on: normalizing the path, repairing UTF-8 and choosing a MIME type. Lookup
 * rules are tried on a small made-up table, so they don't depend on the real build. The last tests
 * then compare the real table with the build output on disk and follow the page's links back into
 * the table.
 */
#include "shell/core/assets.hpp"
#include "shell/core/mime.hpp"
#include "shell/core/uri_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace shell = quorvane::shell;

namespace {

// The span only borrows the text. The table below passes string literals, which live as long as
// the program, so its entries never dangle.
std::span<const unsigned char> bytes_of(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

std::string text_of(const shell::EmbeddedAsset& a) {
    return {reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size()};
}

// A small table in the generator's form: sorted by path.
class FakeTable : public ::testing::Test {
protected:
    // Keep exactly three rows ahead of "/index.html": FailsOnlyWithoutAPage takes the first three
    // as a table without a page. A new row must also keep the order by path.
    const shell::EmbeddedAsset table_[6] = {
        {"/about.html", "text/html", bytes_of("about")},
        {"/assets/app-1.css", "text/css", bytes_of("css")},
        {"/docs/index.html", "text/html", bytes_of("docs")},
        {"/index.html", "text/html", bytes_of("page")},
        {"/me/\xc3\xa9t\xc3\xa9.txt", "text/plain", bytes_of("summer")},
        {"/x\xef\xbf\xbd.txt", "text/plain", bytes_of("replaced")},
    };
    std::span<const shell::EmbeddedAsset> table() const { return table_; }
    std::string serve(std::string_view path) const {
        const auto* a = shell::lookup_asset(table(), path);
        return a ? text_of(*a) : "<none>";
    }
};

} // namespace

// A request that matches no row, either directly or with ".html" or "/index.html" added, gets the
// page. For "/me/studio" none of the three exists, so "page" is served and the client can handle
// the route. A missing script such as "/assets/missing-2.js" gets the page too, not a null result.
TEST_F(FakeTable, LookupAndRouteFallback) {
    struct Case { std::string_view request; std::string_view served; };
    const Case cases[] = {
        {"/", "page"},
        {"", "page"},
        {"/index.html", "page"},
        {"index.html", "page"},
        {"/assets/app-1.css", "css"},
        {"/assets/app-1.css/", "css"},
        {"/assets/app-1.css?v=2", "css"},
        {"/about", "about"},            // path + ".html"
        {"/docs", "docs"},              // path + "/index.html"
        {"/docs/", "docs"},
        {"/me/studio", "page"},         // a client route
        {"/p/Faker/KR1", "page"},
        {"/p/Caps%23EUW/EUW", "page"},
        {"/me/%C3%A9t%C3%A9.txt", "summer"},
        {"/x%FF.txt", "replaced"},      // ill-formed UTF-8 becomes U+FFFD
        {"/assets/missing-2.js", "page"},
        {"/../index.html", "page"},
        {"//", "page"},
    };
    for (const auto& c : cases) EXPECT_EQ(serve(c.request), c.served) << c.request;
}

TEST_F(FakeTable, FailsOnlyWithoutAPage) {
    // Rows 0 to 2 remain, which leaves out "/index.html" and with it the last fallback.
    std::span<const shell::EmbeddedAsset> without_page = table().first(3);
    EXPECT_EQ(shell::lookup_asset(without_page, "/me/studio"), nullptr);
    EXPECT_NE(shell::lookup_asset(without_page, "/about"), nullptr);
    EXPECT_EQ(shell::find_asset(table(), "/about"), nullptr);  // exact lookup has no fallback
    EXPECT_NE(shell::find_asset(table(), "/about.html"), nullptr);
}

// One slash is dropped from the front, so "//a" keeps its second one. Malformed escapes such as
// "%zz" stay as they are, and "+" is not read as a space.
TEST(RequestPath, Normalization) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"/", "index.html"},       {"", "index.html"},         {"/a/b/", "a/b"},
        {"a", "a"},                {"//a", "/a"},              {"/a%2Fb", "a/b"},
        {"/%61%62", "ab"},         {"/a%2", "a%2"},            {"/a%zz", "a%zz"},
        {"/a+b", "a+b"},           {"/q?x=1", "q"},            {"/f#frag", "f"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::normalize_request_path(c.in), c.out) << c.in;
}

TEST(Utf8, IllFormedSequencesAreReplaced) {
    struct Case { std::string_view in, out; };
    // "a\xff" and "b" are separate literals because b is a hex digit and would otherwise become
    // part of the escape. EF BF BD is U+FFFD in UTF-8. E2 82 is the valid start of a longer
    // sequence, so it is replaced once, whereas C0 can start nothing, so C0 and AF are replaced
    // one by one.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
        {"a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"\xc3", "\xef\xbf\xbd"},                        // truncated
        {"\xe2\x82", "\xef\xbf\xbd"},                    // one replacement per subpart
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},        // overlong
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(shell::to_valid_utf8(c.in), c.out);
}

// Only a dot in the last path component counts, so "/dir.d/file" has no extension, and upper case
// is accepted. Whatever is not recognized falls back to application/octet-stream.
TEST(Mime, ByExtension) {
    struct Case { std::string_view path, mime; };
    const Case cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-PKep5e7h.js", "text/javascript"},
        {"/assets/index-B0nVuWn3.css", "text/css"},
        {"/vite.svg", "image/svg+xml"},
        {"/home/u/.quorvane/clips/EUW1_1/full.mp4", "video/mp4"},
        {"/CLIP.MP4", "video/mp4"},
        {"a.webm", "video/webm"},
        {"font.woff2", "font/woff2"},
        {"data.json", "application/json"},
        {"README", "application/octet-stream"},
        {"archive.", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"},
        {"x.unknownext", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::mime_for_path(c.path), c.mime) << c.path;
}

// The program's own table is the interface build, byte for byte.
TEST(EmbeddedAssets, AreTheInterfaceBuild) {
    const auto table = shell::embedded_assets();
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));

    // The build output has to be there when the test runs: the iterator throws on a missing
    // directory, which fails the test.
    const std::filesystem::path dist = std::filesystem::path(QUORVANE_BINARY_DIR) / "ui-dist";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // Rebuilds the table's form of the path: a leading slash, then the path below dist with
        // forward slashes, such as "/assets/index-B0nVuWn3.css".
        const std::string key = "/" + std::filesystem::relative(entry.path(), dist).generic_string();
        const auto* asset = shell::find_asset(table, key);
        ASSERT_NE(asset, nullptr) << key;
        std::ifstream in(entry.path(), std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration.
        const std::string on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text_of(*asset), on_disk) << key;
        EXPECT_EQ(asset->mime, shell::mime_for_path(key));
    }
    // The loop shows that each file on disk is in the table. Equal counts add the other direction:
    // the table holds no extra entries.
    EXPECT_EQ(files, table.size());
}

TEST(EmbeddedAssets, PageLinksItsHashedBundleAndStylesheet) {
    const auto* page = shell::lookup_asset("/");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->path, "/index.html");
    EXPECT_EQ(page->mime, "text/html");
    const std::string html = text_of(*page);
    EXPECT_NE(html.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"UTF-8\" />"), std::string::npos);
    EXPECT_NE(html.find("<title>Quorvane</title>"), std::string::npos);
    EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
    EXPECT_NE(html.find("family=Geist:wght@300..800&family=Geist+Mono:wght@300..700&family=Bricolage+Grotesque:"
                        "opsz,wght@12..96,300..900&display=swap"),
              std::string::npos);

    // The matches point into html, so that string must stay alive and unchanged while they are
    // read. Group 1 is the path alone. The "re" delimiter is needed because the patterns contain a
    // parenthesis followed by a quote, which would end a plain raw string.
    std::smatch script, style;
    ASSERT_TRUE(std::regex_search(
        html, script, std::regex(R"re(<script type="module" crossorigin src="(/assets/index-[A-Za-z0-9_-]+\.js)">)re")));
    ASSERT_TRUE(std::regex_search(
        html, style, std::regex(R"re(<link rel="stylesheet" crossorigin href="(/assets/index-[A-Za-z0-9_-]+\.css)">)re")));
    // Served as themselves, not as the page.
    for (const std::string& path : {script[1].str(), style[1].str()}) {
        // A non-null result proves little here, because an unknown path gets the page. Comparing
        // the path shows that the file itself was found.
        const auto* asset = shell::lookup_asset(path);
        ASSERT_NE(asset, nullptr) << path;
        EXPECT_EQ(asset->path, path);
        EXPECT_FALSE(asset->bytes.empty());
    }
    // These compare pointers, so the fallback must return the very same table entry, not an equal
    // copy.
    EXPECT_EQ(shell::lookup_asset("/me/studio"), page);
    EXPECT_EQ(shell::lookup_asset(""), page);
    // No inline script: the only <script> is the bundle.
    const std::regex script_tag("<script");
    // Counts matches by walking from the first to the default-made end iterator. Closing tags
    // start with "</" and are not counted.
    EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), script_tag), std::sregex_iterator()), 1);
}
