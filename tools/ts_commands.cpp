// Writes the TypeScript table of the program's commands from the native one
// (lib/command_table.hpp): each command's name, its JSON argument keys with
// the types its body reads them into, and the type of its answer. The
// interface's wrappers are typed by this table, so a wrapper that sends a
// key the native side does not read, leaves out a required one, or expects
// another answer fails the interface's type check.
//
//   quorvane_ts_commands <output.ts>          writes the file
//   quorvane_ts_commands --check <file.ts>    fails when the file differs
//
// The output is checked in (ui/src/api/commands.generated.ts) beside the
// records; a test runs --check (`ninja ui_commands` writes it again). Types
// map as in tools/ts_types.hpp; in addition an argument that the body takes
// as optional may be left out as well as sent as null (`key?: T | null`),
// and a command that answers nothing answers null.

#include "lib/command_table.hpp"
#include "ts_types.hpp"

#include <sstream>
#include <string>
#include <tuple>

namespace quorvane::tools {

template <>
struct TsType<domain::Unit> {
    static std::string name(RecordNames*) { return "null"; }
};

} // namespace quorvane::tools

namespace {

using namespace quorvane;
using tools::RecordNames;

template <class Spec, std::size_t... I>
std::string arguments(RecordNames& named, std::index_sequence<I...>) {
    if constexpr (sizeof...(I) == 0) {
        return "NoArgs";
    } else {
        using Args = typename Spec::Arguments;
        std::string out = "{";
        ((out += " ", out += Spec::kKeys[I],
          out += json::is_optional<std::tuple_element_t<I, Args>>::value ? "?: " : ": ",
          out += tools::ts_type<std::tuple_element_t<I, Args>>(&named), out += ";"),
         ...);
        out.back() = ' ';
        return out + "}";
    }
}

template <class Spec>
void command(std::ostream& out, RecordNames& named) {
    out << "  " << Spec::kName << ": { args: "
        << arguments<Spec>(named, std::make_index_sequence<Spec::kKeys.size()>{})
        << "; result: " << tools::ts_type<typename Spec::Value>(&named) << " };\n";
}

template <class... Spec>
void commands(std::ostream& out, RecordNames& named, lib::CommandList<Spec...>) {
    (command<Spec>(out, named), ...);
}

std::string table() {
    namespace cmd = presentation::commands;
    std::ostringstream records;
    RecordNames declared;
    // The records the command layer adds to those of records.generated.ts.
    tools::declare<cmd::ReplayStatus>(records);
    tools::declare<cmd::MonitorEntry>(records);
    declared.emplace(json::Record<cmd::ReplayStatus>::name);
    declared.emplace(json::Record<cmd::MonitorEntry>::name);

    std::ostringstream table;
    RecordNames named;
    commands(table, named, lib::Commands{});

    std::ostringstream out;
    out << "// Written by tools/ts_commands.cpp from the native command table; do not edit.\n"
           "// Run `ninja -C build ui_commands` after changing a command.\n\n";
    out << "import type {";
    for (const auto& name : named)
        if (!declared.contains(name)) out << "\n  " << name << ",";
    out << "\n} from \"./records.generated\";\n\n";
    out << "// --- records of the commands ---\n\n" << records.str();
    out << "// --- the commands ---\n"
           "// Each command's JSON argument keys with their types, and what it answers.\n"
           "// An optional argument may be left out or sent as null.\n\n"
           "export type NoArgs = Record<string, never>;\n\n"
           "export interface Commands {\n"
        << table.str() << "}\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    return tools::generate(argc, argv, "quorvane_ts_commands", "ui_commands", table);
}
