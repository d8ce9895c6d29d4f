// libFuzzer target for the statistics answer readers (scripts/fuzz.sh).
//
// Every input is read as each of the twelve answer types. A read either fails
// with a described, placed error, or gives records whose written text reads
// back as the same records and writes the same bytes. Each input is also
// checked for well-formedness by the syntax-fault finder and the reader's own
// text source, which must agree.

#include "json/syntax_error.hpp"
#include "stats_model/stats_model.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace stats = quorvane::stats;

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "stats_model_fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

template <class T>
void check(std::string_view body) {
    auto r = stats::from_json<T>(body);
    if (!r) {
        if (r.error().message.empty() || !r.error().has_position) fault("error without description or place", r.error().to_string());
        return;
    }
    const std::string written = stats::to_json(*r);
    auto again = stats::from_json<T>(written);
    if (!again) fault("written text does not read back", again.error().to_string() + " in " + written);
    if (!(*again == *r)) fault("written text reads back as other records", written);
    if (stats::to_json(*again) != written) fault("second writing differs", written);
}

// Depth limit of the value codec (127 levels) and numbers it cannot hold
// aside, the finder and the reader agree.
void check_syntax(std::string_view body) {
    const auto fault_found = quorvane::json::find_syntax_error(body);
    auto tree = quorvane::json::from_text<boost::json::value>(body);
    if (fault_found) {
        // Both refuse it; they may name different faults when the reader
        // stops earlier (past the codec's depth limit, or at a number it
        // cannot hold).
        if (tree) fault("the reader takes a body the finder refuses", fault_found->message);
    } else if (!tree && tree.error().message != "recursion limit exceeded" &&
               tree.error().message != "number out of range") {
        fault("the reader refuses a well-formed body", tree.error().to_string());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    check_syntax(body);
    check<std::vector<stats::Season>>(body);
    check<std::vector<stats::RecentTarget>>(body);
    check<stats::PlayerProfile>(body);
    check<std::vector<stats::CoPlayer>>(body);
    check<std::vector<stats::CoplayerMatch>>(body);
    check<std::vector<stats::MatchHistoryEntry>>(body);
    check<std::vector<stats::RoleStat>>(body);
    check<std::vector<stats::ChampionStat>>(body);
    check<stats::PerformanceStats>(body);
    check<stats::ActivityTimeline>(body);
    check<std::vector<stats::SynergyEntry>>(body);
    check<stats::MatchDetail>(body);
    return 0;
}
