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
//
// Mapping: integers and fractions -> number, bool -> boolean, text -> string,
// an enumeration -> the union of its texts, a list -> T[], a record -> its
// name. An optional field is written as null when it holds nothing, so it is
// `T | null`; a defaulted field is always written, so it is plain `T`.

#include "domain/lcu.hpp"
#include "domain/replay.hpp"
#include "domain/studio.hpp"
#include "stats_model/records.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using namespace quorvane;

template <class T>
struct TsType;

template <class T>
std::string ts_type() {
    return TsType<T>::name();
}

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
struct TsType {
    static std::string name() {
        if constexpr (std::is_same_v<T, bool>) {
            return "boolean";
        } else if constexpr (std::is_arithmetic_v<T>) {
            return "number";
        } else if constexpr (std::is_same_v<T, std::string>) {
            return "string";
        } else if constexpr (json::is_enum_described<T>::value) {
            std::string out;
            for (const auto& [text, value] : json::Enum<T>::values) {
                if (!out.empty()) out += " | ";
                out += '"';
                out += text;
                out += '"';
            }
            return out;
        } else if constexpr (json::is_record<T>::value) {
            return std::string(json::Record<T>::name);
        } else {
            static_assert(sizeof(T) == 0, "no TypeScript form for this member type");
        }
    }
};

template <class T>
struct TsType<std::vector<T>> {
    static std::string name() {
        std::string inner = ts_type<T>();
        if (inner.find(' ') != std::string::npos) return "(" + inner + ")[]";
        return inner + "[]";
    }
};

template <class T>
struct TsType<std::optional<T>> {
    static std::string name() { return ts_type<T>() + " | null"; }
};

template <class R>
void declare(std::ostream& out) {
    out << "export interface " << json::Record<R>::name << " {\n";
    std::apply(
        [&](const auto&... field) {
            ((out << "  " << field.key << ": "
                  << ts_type<typename std::remove_cvref_t<decltype(field)>::member_type>() << ";\n"),
             ...);
        },
        json::Record<R>::fields);
    out << "}\n\n";
}

template <class... R>
void declare_all(std::ostream& out, stats::TypeList<R...>) {
    (declare<R>(out), ...);
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: quorvane_ts_records [--check] <file.ts>\n";
        return 2;
    }
    const char* path = argv[argc - 1];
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
    if (check) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream current;
        current << in.rdbuf();
        if (in && current.str() == text) return 0;
        std::cerr << path << " is not what the field tables give; run `ninja -C build ui_records`\n";
        return 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        std::cerr << "quorvane_ts_records: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
