/*
 * Checks the logging code at three levels: which module and level a filter lets through, which
 * lines a Capture collects inside the process, and what init() writes to standard output. Filters
 * are tested as plain values from tables. init() takes effect once per process and reads the
 * environment, so its tests run in death-test children, where log_to_file sets the variables, logs
 * and reads the output back and expect_lines turns the comparison into an exit status.
 */
#include "base/fatal.hpp"
#include "base/logging.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace qlog = quorvane::log;
using qlog::Level;

namespace {

// A module two levels below quorvane_lib::presentation, so directives for either parent apply to
// it.
constexpr const char* kReplays = "quorvane_lib::presentation::commands::replays";

struct FilterCase {
    const char* directives; // nullptr: the default filter
    const char* module;
    Level level;
    bool enabled;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

// A null text takes the built-in filter, any other is parsed. The assertion comes first because a
// text that does not parse gives no filter to ask.
TEST_P(FilterTable, DecidesByLongestMatchingTarget) {
    const FilterCase& c = GetParam();
    std::optional<qlog::Filter> filter =
        c.directives ? qlog::Filter::parse(c.directives) : std::optional(qlog::Filter::default_filter());
    ASSERT_TRUE(filter.has_value()) << c.directives;
    EXPECT_EQ(filter->enabled(c.module, c.level), c.enabled)
        << (c.directives ? c.directives : "<default>") << " / " << c.module << " / " << qlog::level_name(c.level);
}

// Traced for the three-part list: the replays module matches both quorvane_lib=info and
// quorvane_lib::presentation=trace, the longer one wins and Trace is on, while hyper matches
// neither and gets the bare warn. When a target is repeated the later entry counts, so debug
// followed by error turns Warn off. Empty parts, as in "info,,", are skipped.
INSTANTIATE_TEST_SUITE_P(Cases, FilterTable, ::testing::Values(
    // default "quorvane_lib=debug,info"
    FilterCase{nullptr, "quorvane_lib", Level::Debug, true},
    FilterCase{nullptr, kReplays, Level::Debug, true},
    FilterCase{nullptr, "quorvane_lib", Level::Trace, false},
    FilterCase{nullptr, "hyper", Level::Debug, false},
    FilterCase{nullptr, "hyper", Level::Info, true},
    FilterCase{nullptr, "hyper::proto::h1", Level::Error, true},
    // prefix match only on `::` boundaries
    FilterCase{nullptr, "quorvane_libx", Level::Debug, false},
    FilterCase{nullptr, "quorvane_libx", Level::Info, true},
    FilterCase{nullptr, "quorvane", Level::Debug, false},
    // directives replace the default completely
    FilterCase{"warn", kReplays, Level::Info, false},
    FilterCase{"warn", kReplays, Level::Warn, true},
    FilterCase{"warn", "quorvane_lib", Level::Debug, false},
    FilterCase{"hyper=trace", "hyper::client", Level::Trace, true},
    FilterCase{"hyper=trace", "quorvane_lib", Level::Error, false}, // no bare level: others off
    // the most specific target wins, wherever it stands in the list
    FilterCase{"quorvane_lib::presentation=trace,quorvane_lib=info,warn", kReplays, Level::Trace, true},
    FilterCase{"quorvane_lib::presentation=trace,quorvane_lib=info,warn", "quorvane_lib::infrastructure", Level::Debug, false},
    FilterCase{"quorvane_lib::presentation=trace,quorvane_lib=info,warn", "quorvane_lib::infrastructure", Level::Info, true},
    FilterCase{"quorvane_lib::presentation=trace,quorvane_lib=info,warn", "hyper", Level::Info, false},
    FilterCase{"quorvane_lib::presentation=trace,quorvane_lib=info,warn", "hyper", Level::Warn, true},
    // off, letter case of levels, repeated targets, spaces around the parts
    FilterCase{"quorvane_lib=off,info", "quorvane_lib", Level::Error, false},
    FilterCase{"quorvane_lib=off,info", "hyper", Level::Info, true},
    FilterCase{"quorvane_lib=DEBUG,Error", "quorvane_lib", Level::Debug, true},
    FilterCase{"quorvane_lib=DEBUG,Error", "hyper", Level::Warn, false},
    FilterCase{"quorvane_lib=debug,quorvane_lib=error", "quorvane_lib", Level::Warn, false},
    FilterCase{" quorvane_lib = debug , warn ", "quorvane_lib", Level::Debug, true},
    FilterCase{"info,,", "hyper", Level::Info, true}
));

class InvalidDirectives : public ::testing::TestWithParam<const char*> {};

// One bad part rejects the whole text; the good parts are not kept. For "quorvane_lib=debug,bogus"
// the last check shows this: with only the first part in force, hyper would be off at Info, but
// the default lets it through.
TEST_P(InvalidDirectives, DoNotParseAndFallBackToTheDefault) {
    const char* text = GetParam();
    EXPECT_FALSE(qlog::Filter::parse(text).has_value()) << text;
    const qlog::Filter from_env = qlog::filter_from_env(text);
    EXPECT_TRUE(from_env.enabled("quorvane_lib", Level::Debug)) << text;
    EXPECT_FALSE(from_env.enabled("hyper", Level::Debug)) << text;
    EXPECT_TRUE(from_env.enabled("hyper", Level::Info)) << text;
}

// An empty text or one with only separators is invalid too, although empty parts beside a valid
// one are skipped. A bare word must be a level, so "hyper" alone does not parse.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidDirectives, ::testing::Values(
    "quorvane_lib=loud", "=debug", "a=b=c", "loud", "quorvane_lib=", "hyper", "hyper[span]=debug",
    "", " , ", "warn\xff", "quorvane_lib=debug,bogus"));

// A null pointer stands for an unset variable.
TEST(FilterFromEnv, UnsetGivesTheDefaultAndValidDirectivesReplaceIt) {
    const qlog::Filter unset = qlog::filter_from_env(nullptr);
    EXPECT_TRUE(unset.enabled("quorvane_lib", Level::Debug));
    EXPECT_FALSE(unset.enabled("hyper", Level::Debug));

    const qlog::Filter warn = qlog::filter_from_env("warn");
    EXPECT_FALSE(warn.enabled(kReplays, Level::Info));
    EXPECT_TRUE(warn.enabled(kReplays, Level::Warn));
}

struct ColourCase {
    const char* no_color;
    bool colour;
};

// A non-empty value turns colour off whatever it says, so "0" does as well as "1". An empty value
// counts as unset, and so does one that is not valid UTF-8.
TEST(ColourFromEnv, FollowsTheNoColorRule) {
    const ColourCase cases[] = {
        {nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"\xff\xfe", true},
    };
    for (const ColourCase& c : cases) {
        EXPECT_EQ(qlog::colour_enabled_from_env(c.no_color), c.colour) << (c.no_color ? c.no_color : "<unset>");
    }
}

// The functions ending in _t take a target, which follows the message as a quoted field. Two of
// the five events are dropped: hyper at Debug, since others start at Info, and quorvane_lib at
// Trace. Captured lines have no time stamp and no padding before the level.
TEST(Capture, DefaultFilterKeepsOwnDebugLinesAndDropsOthers) {
    qlog::Capture capture;
    qlog::debug_t("quorvane_lib", "studio.bookmark", "no active recording");
    qlog::debug("hyper::proto", "noise {}", 1);
    qlog::info_t("quorvane_lib", "studio.bookmark", "bookmark @ {}s", 75);
    qlog::warn("quorvane_lib", "failed to register bookmark hotkey '{}': {}", "Bogus+", "invalid key");
    qlog::trace("quorvane_lib", "too fine");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
        "DEBUG quorvane_lib: no active recording target=\"studio.bookmark\"",
        "INFO quorvane_lib: bookmark @ 75s target=\"studio.bookmark\"",
        "WARN quorvane_lib: failed to register bookmark hotkey 'Bogus+': invalid key",
    }));
}

// A line break in the message or in a field is written as a backslash and a letter, and quotes and
// backslashes inside a field are escaped. Without this one event could look like several in the
// log.
TEST(Capture, KeepsEveryEventOnOneLine) {
    qlog::Capture capture;
    qlog::write("quorvane_lib", Level::Warn, "first\nsecond", {{"target", "a\"b\\c"}, {"cause", "x\ry"}});
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
        R"(WARN quorvane_lib: first\nsecond target="a\"b\\c" cause="x\ry")",
    }));
}

// While the inner capture lives, the outer one receives nothing, not even what the inner filter
// drops. When the block ends the outer one takes over again, which is why it holds only "after".
TEST(Capture, InnermostCaptureWinsAndUsesItsOwnFilter) {
    qlog::Capture outer;
    {
        qlog::Capture inner(*qlog::Filter::parse("error"));
        qlog::warn("quorvane_lib", "hidden");
        qlog::error("quorvane_lib", "shown");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"ERROR quorvane_lib: shown"});
    }
    qlog::info("quorvane_lib", "after");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"INFO quorvane_lib: after"});
}

struct Counted {};
// A global, because the formatter's format method is const and the library creates the formatter
// itself.
int g_formatted = 0;

} // namespace

// A specialisation of fmt::formatter can't be declared inside the unnamed namespace, so that
// namespace is closed here and opened again below.
template <>
struct fmt::formatter<Counted> : fmt::formatter<std::string_view> {
    auto format(const Counted&, format_context& ctx) const {
        ++g_formatted;
        return fmt::formatter<std::string_view>::format("counted", ctx);
    }
};

namespace {

// A disabled event must cost no formatting. The counter stays at 0 for hyper at Debug, which the
// default filter drops, and goes to 1 for the enabled line.
TEST(Capture, FormatsOnlyEnabledEvents) {
    qlog::Capture capture;
    g_formatted = 0;
    qlog::debug("hyper", "{}", Counted{});
    EXPECT_EQ(g_formatted, 0);
    qlog::debug("quorvane_lib", "{}", Counted{});
    EXPECT_EQ(g_formatted, 1);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"DEBUG quorvane_lib: counted"});
}

// Runs in a death-test child: sends standard output to a file, sets the
// environment, logs through init() and returns the file's lines.
std::vector<std::string> log_to_file(const char* filter, const char* no_color) {
    // An array and not a pointer to a literal, since mkstemp writes the final name over the X
    // characters.
    char path[] = "/tmp/quorvane-log-XXXXXX";
    std::fflush(stdout); // whatever the test runner printed stays out of the file
    const int fd = mkstemp(path);
    // Status 3 differs from the 0 and 1 of expect_lines, so a failed setup can be told from a
    // wrong line.
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) std::_Exit(3);
    // Has to happen before init(), which reads the variables once.
    filter ? setenv(qlog::kFilterVariable, filter, 1) : unsetenv(qlog::kFilterVariable);
    no_color ? setenv("NO_COLOR", no_color, 1) : unsetenv("NO_COLOR");

    // No expected list contains this line: what is logged before init() does not reach the output.
    qlog::info("quorvane_lib", "before init");
    qlog::init();
    qlog::debug_t("quorvane_lib", "studio.bookmark", "no active recording");
    qlog::debug("hyper", "other component");
    // Would hide the Info line below if the second init() took effect, so that line's presence
    // proves the call was ignored.
    setenv(qlog::kFilterVariable, "error", 1);
    qlog::init(); // ignored
    qlog::info(kReplays, "replay listed");
    // Without this, lines still in a buffer would be missing from the file read next.
    qlog::flush();

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    unlink(path);
    return lines;
}

// Never returns: the child reports through its exit status, 0 when all lines match and 1
// otherwise, because a failed assertion inside the child would not reach the parent. What differed
// goes to standard error, since standard output is redirected to the file.
void expect_lines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    if (lines.size() != patterns.size()) {
        std::fprintf(stderr, "got %zu lines\n", lines.size());
        for (const std::string& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
        std::_Exit(1);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The pattern must cover the whole line, so extra text before or after it is a mismatch.
        if (!std::regex_match(lines[i], std::regex(patterns[i]))) {
            std::fprintf(stderr, "line %zu: %s\n", i, lines[i].c_str());
            std::_Exit(1);
        }
    }
    std::_Exit(0);
}

// UTC with six digits of fraction and the blank that follows it.
constexpr const char* kStamp = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z )";

TEST(InitDeathTest, WritesPlainLinesWithTheDefaultFilter) {
    // In this style the child runs the test program afresh, so init() has not been called in it
    // yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two of the five logged events remain: the one before init() is lost and hyper at Debug is
    // filtered out. The level is padded to five characters, hence the second blank before INFO.
    EXPECT_EXIT(expect_lines(log_to_file(nullptr, "1"), {
        std::string(kStamp) + R"(DEBUG quorvane_lib: no active recording target="studio\.bookmark")",
        std::string(kStamp) + R"( INFO quorvane_lib::presentation::commands::replays: replay listed)",
    }), ::testing::ExitedWithCode(0), "");
}

TEST(InitDeathTest, ColoursTheLevelAndHonoursTheFilterVariable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the replay line passes: quorvane_lib itself falls under the bare warn, while the
    // presentation target allows Info. The empty NO_COLOR leaves colour on, and the colour codes
    // enclose the padding as well as the level.
    EXPECT_EXIT(expect_lines(log_to_file("warn,quorvane_lib::presentation=info", ""), {
        std::string(kStamp) + "\x1b\\[32m INFO\x1b\\[0m quorvane_lib::presentation::commands::replays: replay listed",
    }), ::testing::ExitedWithCode(0), "");
}

TEST(InitDeathTest, UnparsableFilterVariableFallsBackToTheDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expects the same two lines as with the variable unset.
    EXPECT_EXIT(expect_lines(log_to_file("quorvane_lib=loud", "1"), {
        std::string(kStamp) + R"(DEBUG quorvane_lib: no active recording target="studio\.bookmark")",
        std::string(kStamp) + R"( INFO quorvane_lib::presentation::commands::replays: replay listed)",
    }), ::testing::ExitedWithCode(0), "");
}

TEST(FatalDeathTest, EndsWithStatus101AndTheMessageOnStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so the message and one line break must be all that
    // reaches standard error, with no prefix.
    EXPECT_EXIT(quorvane::base::fatal("unable to create thread with 8MiB stack: no memory"),
                ::testing::ExitedWithCode(101), "^unable to create thread with 8MiB stack: no memory\n$");
}

} // namespace
