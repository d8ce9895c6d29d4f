// Installation settings: what reaches the main page, what is only warned
// about, and that no warning ever carries the write token.

#include "infrastructure/installation/installation_file.hpp"

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using quorvane::infrastructure::installation::parse_installation_settings;
using quorvane::infrastructure::installation::read_installation_settings;

namespace {

// The warnings are searched for this value, so it has to be a text that no warning would contain
// by chance.
constexpr const char* kToken = "s3cret-token-value";

struct Case {
    const char* name;
    std::string text;
    // Handed to the parser as a plain flag, so these rows need no real file with a real mode.
    bool readable_by_others;
    const char* page;          // serialised page settings
    std::size_t warnings;
};

} // namespace

TEST(InstallationSettings, KeepsUsableKeysAndWarnsAboutTheRest) {
    const std::string tok = kToken;
    // Accepted addresses lose their trailing slashes, even two of them, and the token loses the
    // white space around it. A blank token counts as none, so that row has no warning although
    // others can read the file. The "not json" row contains the token in its broken text, which is
    // where an error message could most easily repeat it. In "bad addresses" the base address and
    // three static data entries are dropped, one warning each.
    const Case cases[] = {
        {"all keys", R"J({"serviceBaseUrl":"https://stats.example/","writeToken":"  )J" + tok + R"J(\n",
            "staticData":{"dataDragon":"https://dd.example","communityDragon":"http://127.0.0.1:5000//",
            "medals":"https://m.example","wiki":"https://w.example"}})J",
         false,
         R"J({"serviceBaseUrl":"https://stats.example","writeToken":"s3cret-token-value","staticData":{"dataDragon":"https://dd.example","communityDragon":"http://127.0.0.1:5000","medals":"https://m.example","wiki":"https://w.example"}})J",
         0},
        {"empty object", "{}", false, "{}", 0},
        {"unknown keys ignored", R"J({"other":1,"staticData":{"x":"https://x"}})J", false, "{}", 0},
        {"blank token is no token", R"J({"writeToken":"   "})J", true, "{}", 0},
        {"token readable by others", R"J({"writeToken":")J" + tok + R"J("})J", true,
         R"J({"writeToken":"s3cret-token-value"})J", 1},
        {"not json", R"J({"writeToken":")J" + tok, false, "{}", 1},
        {"not an object", "[1]", false, "{}", 1},
        {"wrong kinds", R"J({"serviceBaseUrl":3,"writeToken":false,"staticData":[]})J", false, "{}", 3},
        {"bad addresses", R"J({"serviceBaseUrl":"javascript:alert(1)","staticData":{"wiki":"https://w.example/x?y",
            "medals":"file:///etc","dataDragon":"https://"}})J", false, "{}", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = parse_installation_settings(c.text, c.readable_by_others, "/cfg/installation.json");
        // Comparing serialised text also fixes the order of the keys, not just their values.
        EXPECT_EQ(boost::json::serialize(s.page_settings), c.page);
        EXPECT_EQ(s.warnings.size(), c.warnings);
        // A warning must name the file it is about, so that the reader can find it, and must not
        // quote the token.
        for (const auto& w : s.warnings) {
            EXPECT_EQ(w.find(kToken), std::string::npos) << w;
            EXPECT_NE(w.find("/cfg/installation.json"), std::string::npos) << w;
        }
    }
}

TEST(InstallationSettings, ReadsTheFileAndChecksItsMode) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("installation-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "installation.json";

    // A file that does not exist is a normal state: no settings and no warning.
    auto missing = read_installation_settings(file);
    EXPECT_TRUE(missing.page_settings.empty());
    EXPECT_TRUE(missing.warnings.empty());

    // The stream is a temporary, so the text is flushed and the file closed before the mode is set
    // and the file read. The mode is then set explicitly because the one given at creation depends
    // on the umask.
    std::ofstream(file) << R"J({"writeToken":")J" << kToken << R"J("})J";
    ::chmod(file.c_str(), 0644);
    auto shared = read_installation_settings(file);
    EXPECT_EQ(shared.page_settings.at("writeToken").as_string(), kToken);
    ASSERT_EQ(shared.warnings.size(), 1u);
    EXPECT_NE(shared.warnings[0].find("other users"), std::string::npos);

    ::chmod(file.c_str(), 0600);
    // The content is unchanged and only the mode differs, so the warning above must have come from
    // the mode. The token is used in both cases.
    auto own = read_installation_settings(file);
    EXPECT_EQ(own.page_settings.at("writeToken").as_string(), kToken);
    EXPECT_TRUE(own.warnings.empty());
    fs::remove_all(dir);
}

TEST(InstallationSettings, OneReadingServesThePageAndTheUpdater) {
    auto s = parse_installation_settings(
        R"J({"serviceBaseUrl":"https://stats.example","updateEndpoint":"https://127.0.0.1:4443/updates/latest.json"})J",
        false, "/cfg/installation.json");
    // The update endpoint is the updater's: it never reaches the page.
    EXPECT_EQ(boost::json::serialize(s.page_settings), R"J({"serviceBaseUrl":"https://stats.example"})J");
    // One parse fills both outputs, and the endpoint is kept in a member of its own beside the
    // page settings.
    EXPECT_EQ(s.update_endpoint, "https://127.0.0.1:4443/updates/latest.json");
    EXPECT_TRUE(s.warnings.empty());
}
