#pragma once
// The one mapping from the C++ types the native side reads and writes to
// their TypeScript form, shared by the generators of the interface's types
// (tools/ts_records.cpp, tools/ts_commands.cpp).
//
// Mapping: integers and fractions -> number, bool -> boolean, text -> string,
// an enumeration -> the union of its texts, a list -> T[], a record -> its
// name. An optional field is written as null when it holds nothing, so it is
// `T | null`; a defaulted field is always written, so it is plain `T`.

#include "json/json.hpp"

#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace quorvane::tools {

// The records a piece of TypeScript names, for the imports of a file.
using RecordNames = std::set<std::string, std::less<>>;

template <class T>
struct TsType;

template <class T>
std::string ts_type(RecordNames* named = nullptr) {
    return TsType<T>::name(named);
}

template <class T>
struct TsType {
    static std::string name(RecordNames* named) {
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
            if (named) named->emplace(json::Record<T>::name);
            return std::string(json::Record<T>::name);
        } else {
            static_assert(sizeof(T) == 0, "no TypeScript form for this member type");
        }
    }
};

template <class T>
struct TsType<std::vector<T>> {
    static std::string name(RecordNames* named) {
        std::string inner = ts_type<T>(named);
        if (inner.find(' ') != std::string::npos) return "(" + inner + ")[]";
        return inner + "[]";
    }
};

template <class T>
struct TsType<std::optional<T>> {
    static std::string name(RecordNames* named) { return ts_type<T>(named) + " | null"; }
};

// `export interface Name { key: T; ... }` from the record's field table.
template <class R>
void declare(std::ostream& out, RecordNames* named = nullptr) {
    out << "export interface " << json::Record<R>::name << " {\n";
    std::apply(
        [&](const auto&... field) {
            ((out << "  " << field.key << ": "
                  << ts_type<typename std::remove_cvref_t<decltype(field)>::member_type>(named) << ";\n"),
             ...);
        },
        json::Record<R>::fields);
    out << "}\n\n";
}

// The command line both generators take:
//   <tool> <output.ts>          writes the file
//   <tool> --check <file.ts>    fails when the file differs
// `refresh` is the build target that writes the file again.
inline int generate(int argc, char** argv, std::string_view tool, std::string_view refresh,
                    std::string (*text)()) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: " << tool << " [--check] <file.ts>\n";
        return 2;
    }
    const char* path = argv[argc - 1];
    const std::string wanted = text();
    if (check) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream current;
        current << in.rdbuf();
        if (in && current.str() == wanted) return 0;
        std::cerr << path << " is not what the native tables give; run `ninja -C build " << refresh << "`\n";
        return 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << wanted;
    if (!file) {
        std::cerr << tool << ": cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

} // namespace quorvane::tools
