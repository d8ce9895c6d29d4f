// Writes the TypeScript declarations of the records that the commands return,
// from the same field tables that the native readers and writers use, so the
// interface's types cannot drift from what the native side sends.
//
//   quorvane_ts_records <output.ts>          writes the file
//   quorvane_ts_records --check <file.ts>    fails when the file differs
//
// The output is checked in (ui/src/api/records.generated.ts) so that the
// interface builds and type-checks on its own; a test runs --check, so a
// changed table fails until the file is written again (`ninja ui_records`).
// The C++ to TypeScript mapping is tools/ts_types.hpp.

#include "domain/lcu.hpp"
#include "domain/replay.hpp"
#include "domain/studio.hpp"
#include "stats_model/records.hpp"
#include "ts_types.hpp"

#include <sstream>
#include <string>

namespace {

using namespace quorvane;

template <class... R>
void declare_all(std::ostream& out, stats::TypeList<R...>) {
    (tools::declare<R>(out), ...);
}

std::string records() {
    std::ostringstream out;
    out << "// Written by tools/ts_records.cpp from the native field tables; do not edit.\n"
           "// Run `ninja -C build ui_records` after changing a table.\n\n";
    out << "// --- statistics records ---\n\n";
    declare_all(out, stats::AllRecords{});
    out << "// --- League client records ---\n\n";
    declare_all(out, stats::TypeList<domain::CurrentSummonerInfo, domain::ReplayConfig, domain::LocalReplay,
                                     domain::ReplayPerspective>{});
    out << "// --- studio records ---\n\n";
    declare_all(out, stats::TypeList<domain::StudioSettings, domain::ClipEvent, domain::ClipMetadata,
                                     domain::RecordingState, domain::EncoderCapabilities>{});
    std::string text = out.str();
    text.pop_back(); // one newline at the end
    return text;
}

} // namespace

int main(int argc, char** argv) {
    return tools::generate(argc, argv, "quorvane_ts_records", "ui_records", records);
}
