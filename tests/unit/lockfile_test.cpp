// The League client's lockfile: where it is looked for, how it is parsed,
// and what an unreadable one gives.

#include "infrastructure/lcu/lockfile.hpp"

#include "fixtures/lockfile_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using quorvane::infrastructure::lcu::Lockfile;
using quorvane::infrastructure::lcu::lockfile_candidates;
using quorvane::infrastructure::lcu::parse_lockfile;
using quorvane::infrastructure::lcu::read_lockfile;
using quorvane::infrastructure::lcu::read_lockfile_from;
using quorvane::testing::ScopedEnvVar;
using quorvane::testing::ScopedLocalAppData;
using quorvane::testing::TempDir;

namespace {

// An error of another kind gives a marked text beginning with "<". It can equal no expected
// message and match no prefix, so the test fails and shows what came instead.
std::string error_text(const quorvane::domain::DomainError& e) {
    const auto* infra = e.get_if<quorvane::domain::Infrastructure>();
    return infra ? infra->text : "<not an infrastructure error: " + e.display() + ">";
}

// Binary mode keeps the bytes as given: on Windows text mode would turn \n into \r\n. The stream
// closes on return, so the file is complete before a test reads it.
void write(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    std::optional<Lockfile> expected; // none: an error is expected
    std::string error;                // the expected error text, exactly
};

// The table's tests are registered as Table/LockfileParse, so the plain TEST further down can use
// the same suite name without a clash.
class LockfileParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LockfileParse, GivesThePortAndPasswordOrTheError) {
    const ParseCase& c = GetParam();
    auto parsed = parse_lockfile(c.text);
    if (c.expected) {
        ASSERT_TRUE(parsed.has_value()) << error_text(parsed.error());
        // Port and password are compared one by one, so that a failure says which of the two is
        // wrong.
        EXPECT_EQ(parsed->port, c.expected->port);
        EXPECT_EQ(parsed->password, c.expected->password);
    } else {
        // If a bad text does parse, the message shows the port alone.
        ASSERT_FALSE(parsed.has_value()) << "port " << parsed->port;
        EXPECT_EQ(error_text(parsed.error()), c.error);
    }
}

// The text is trimmed at both ends and split at colons. At least five fields are needed; the third
// is the port, the fourth the password, and the others may be empty. The password is taken as it
// stands, blanks included. A port may begin with one plus and must fit 0 to 65535, so 65535 passes
// and 65536 is too large. Blanks inside the port field are not trimmed, so " 8443" is an invalid
// digit, not 8443.
INSTANTIATE_TEST_SUITE_P(
    Table, LockfileParse,
    ::testing::Values(
        ParseCase{"plain", "LeagueClient:1234:8443:s3cret:https", Lockfile{"s3cret", 8443}, ""},
        ParseCase{"trailing_newline", "LeagueClient:1234:8443:s3cret:https\n", Lockfile{"s3cret", 8443}, ""},
        ParseCase{"crlf_and_spaces", "  LeagueClient:1234:8443:s3cret:https \r\n", Lockfile{"s3cret", 8443}, ""},
        // U+3000 IDEOGRAPHIC SPACE and U+00A0 are white space too.
        ParseCase{"unicode_space", "\xE3\x80\x80LeagueClient:1:80:pw:https\xC2\xA0", Lockfile{"pw", 80}, ""},
        ParseCase{"six_fields", "LeagueClient:1234:8443:s3cret:https:extra", Lockfile{"s3cret", 8443}, ""},
        ParseCase{"plus_sign", "LeagueClient:1234:+8443:s3cret:https", Lockfile{"s3cret", 8443}, ""},
        ParseCase{"port_zero", "LeagueClient:1234:0:s3cret:https", Lockfile{"s3cret", 0}, ""},
        ParseCase{"port_max", "LeagueClient:1234:65535:s3cret:https", Lockfile{"s3cret", 65535}, ""},
        ParseCase{"empty_password", "LeagueClient:1234:8443::https", Lockfile{"", 8443}, ""},
        ParseCase{"password_kept_byte_for_byte", "LeagueClient:1:8443: a B\xC3\xA9 :https", Lockfile{" a B\xC3\xA9 ", 8443}, ""},
        ParseCase{"empty_other_fields", "::8443:pw:", Lockfile{"pw", 8443}, ""},
        ParseCase{"four_fields", "LeagueClient:1234:8443:s3cret", std::nullopt, "lockfile invalide"},
        ParseCase{"empty_text", "", std::nullopt, "lockfile invalide"},
        ParseCase{"only_blanks", " \n\t", std::nullopt, "lockfile invalide"},
        ParseCase{"too_large", "LeagueClient:1234:65536:s3cret:https", std::nullopt,
                  "port lockfile: number too large to fit in target type"},
        ParseCase{"far_too_large", "LeagueClient:1234:99999999999999999999:s3cret:https", std::nullopt,
                  "port lockfile: number too large to fit in target type"},
        ParseCase{"negative", "LeagueClient:1234:-1:s3cret:https", std::nullopt,
                  "port lockfile: invalid digit found in string"},
        ParseCase{"letter_inside", "LeagueClient:1234:84a3:s3cret:https", std::nullopt,
                  "port lockfile: invalid digit found in string"},
        ParseCase{"lone_plus", "LeagueClient:1234:+:s3cret:https", std::nullopt,
                  "port lockfile: invalid digit found in string"},
        ParseCase{"inner_space", "LeagueClient:1234: 8443:s3cret:https", std::nullopt,
                  "port lockfile: invalid digit found in string"},
        ParseCase{"empty_port", "LeagueClient:1234::s3cret:https", std::nullopt,
                  "port lockfile: cannot parse integer from empty string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Error texts may end up in a log. Two of the texts fail at the port and the third for having four
// fields, so both kinds of parse error are searched for the password.
TEST(LockfileParse, ErrorTextsNeverHoldThePassword) {
    for (const char* text : {"LeagueClient:1:99999:hunter2:https", "LeagueClient:1:x:hunter2:https", "a:b:c:hunter2"}) {
        auto parsed = parse_lockfile(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(error_text(parsed.error()).find("hunter2"), std::string::npos) << error_text(parsed.error());
    }
}

TEST(LockfileCandidates, OnlyTheLocalAppDataOneOffWindows) {
    {
        // The variable is set for this block only, so the loop below starts from the restored
        // environment.
        ScopedEnvVar env("LOCALAPPDATA", "/home/player/.local/share/wine/AppData/Local");
        const auto candidates = lockfile_candidates();
        ASSERT_FALSE(candidates.empty());
        // The LOCALAPPDATA path comes last, after any fixed ones.
        EXPECT_EQ(candidates.back(), fs::path("/home/player/.local/share/wine/AppData/Local") / "Riot Games" /
                                         "League of Legends" / "lockfile");
#ifndef _WIN32
        EXPECT_EQ(candidates.size(), 1u) << "drive-letter paths would be read as relative file names";
#else
        // On Windows six other paths are looked at before it.
        EXPECT_EQ(candidates.size(), 7u);
#endif
    }
    // Unset, empty and not valid UTF-8: none of these gives a usable folder, so the LOCALAPPDATA
    // candidate must drop out instead of becoming a relative or garbled path.
    for (std::optional<std::string> value : {std::optional<std::string>{}, std::optional<std::string>{""},
                                             std::optional<std::string>{"/tmp/\xFF\xFE"}}) {
        ScopedEnvVar env("LOCALAPPDATA", value);
        // These checks matter on Windows, where other candidates remain. Elsewhere the list is
        // empty, the loop has no rounds and the check after it does the work.
        for (const auto& c : lockfile_candidates()) {
            EXPECT_TRUE(c.is_absolute()) << c;
            EXPECT_EQ(c.string().find("\xFF"), std::string::npos) << c;
        }
#ifndef _WIN32
        EXPECT_TRUE(lockfile_candidates().empty());
#endif
    }
}

TEST(LockfileRead, TheFirstExistingCandidateWins) {
    TempDir dir;
    const fs::path first = dir.path() / "C" / "lockfile";
    // Stands for the last place in the search order.
    const fs::path seventh = dir.path() / "LocalAppData" / "lockfile";
    write(first, "LeagueClient:1:1111:first:https");
    write(seventh, "LeagueClient:1:7777:seventh:https");

    // The missing path is passed over, then the first existing file decides: port 1111 comes back
    // although the last one holds a valid lockfile too.
    auto both = read_lockfile_from({dir.path() / "missing" / "lockfile", first, seventh});
    ASSERT_TRUE(both.has_value());
    ASSERT_TRUE(both->has_value());
    EXPECT_EQ(**both, (Lockfile{"first", 1111}));

    // With that file gone the same list falls through to the last path, port 7777.
    fs::remove(first);
    auto only_last = read_lockfile_from({dir.path() / "missing" / "lockfile", first, seventh});
    ASSERT_TRUE(only_last.has_value() && only_last->has_value());
    EXPECT_EQ(**only_last, (Lockfile{"seventh", 7777}));

    // An empty path is passed over like a missing one, and first no longer exists. Finding nothing
    // is a success without a value, as the client may simply not be running.
    auto none = read_lockfile_from({dir.path() / "missing", fs::path{}, first});
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

// The search stops at the first entry that exists, even if it can't be used. Going on to the next
// one could return the port and password of another client.
TEST(LockfileRead, AnExistingEntryThatCannotBeReadIsAnError) {
    TempDir dir;
    // A folder named lockfile exists, so it is chosen, and cannot be read.
    const fs::path folder = dir.path() / "folder" / "lockfile";
    fs::create_directories(folder);
    const fs::path later = dir.path() / "later" / "lockfile";
    // A valid file stands behind the folder, so a search that went on would succeed and fail the
    // test.
    write(later, "LeagueClient:1:1111:pw:https");
    auto from_folder = read_lockfile_from({folder, later});
    ASSERT_FALSE(from_folder.has_value());
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(error_text(from_folder.error()).rfind("lockfile: ", 0), 0u) << error_text(from_folder.error());
    EXPECT_GT(error_text(from_folder.error()).size(), std::string("lockfile: ").size());

    // The bytes FF and FE never occur in UTF-8. The text has its five fields and a valid port, so
    // the encoding is what makes it fail.
    const fs::path not_utf8 = dir.path() / "bytes" / "lockfile";
    write(not_utf8, "LeagueClient:1:1111:\xFF\xFE:https");
    auto bad = read_lockfile_from({not_utf8});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(error_text(bad.error()).rfind("lockfile: ", 0), 0u) << error_text(bad.error());

    // Three fields only. The parser's own text comes through without the "lockfile: " prefix that
    // read errors have.
    const fs::path malformed = dir.path() / "short" / "lockfile";
    write(malformed, "LeagueClient:1:1111\n");
    auto invalid = read_lockfile_from({malformed});
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(error_text(invalid.error()), "lockfile invalide");
}

// The client writes a new port and password each time it starts, so a cached result would soon be
// wrong. The steps follow one life of the file: none, written, replaced, removed.
TEST(LockfileRead, ReadsUnderLocalAppDataAnewOnEveryCall) {
    ScopedLocalAppData appdata;
    auto before = read_lockfile();
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->has_value()) << "no lockfile written yet";

    appdata.write_lockfile(4242, "one");
    auto first = read_lockfile();
    ASSERT_TRUE(first.has_value() && first->has_value());
    EXPECT_EQ(**first, (Lockfile{"one", 4242}));

    // Replaces the file without a removal between, so a value kept from the last call would show
    // here.
    appdata.write_lockfile(5353, "two");
    auto second = read_lockfile();
    ASSERT_TRUE(second.has_value() && second->has_value());
    EXPECT_EQ(**second, (Lockfile{"two", 5353}));

    appdata.remove_lockfile();
    auto gone = read_lockfile();
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->has_value());
}

} // namespace
