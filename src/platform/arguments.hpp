#pragma once
// Looking up the arguments a page sends with a command or a facility call:
// an object of named values. Every lookup is lenient, since the page may
// leave any of them out: a missing key, a missing object and a value of
// another type all read as "not given". (Typed reading with an error per
// key, for the program's commands, is lib/command_args.hpp, over these.)

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::platform {

// The value under `key`; null when `args` is null or has no such key.
inline const boost::json::value* find_argument(const boost::json::object* args, std::string_view key) {
    return args ? args->if_contains(boost::json::string_view(key.data(), key.size())) : nullptr;
}
inline const boost::json::value* find_argument(const boost::json::value& args, std::string_view key) {
    return find_argument(args.if_object(), key);
}

// A string value.
inline std::optional<std::string> string_argument(const boost::json::object* args, std::string_view key) {
    const auto* v = find_argument(args, key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(v->as_string());
}
inline std::optional<std::string> string_argument(const boost::json::value& args, std::string_view key) {
    return string_argument(args.if_object(), key);
}

// True only for the JSON value true.
inline bool flag_argument(const boost::json::object* args, std::string_view key) {
    const auto* v = find_argument(args, key);
    return v && v->is_bool() && v->as_bool();
}

// A whole number that fits a signed 64-bit integer, written as an integer or
// as a number with no fractional part (a page's numbers are doubles).
inline std::optional<std::int64_t> integer_argument(const boost::json::value& args, std::string_view key) {
    const auto* v = find_argument(args, key);
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) {
        const double d = v->as_double();
        // Range first: converting a double beyond it is undefined.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
            d == static_cast<double>(static_cast<std::int64_t>(d)))
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

} // namespace quorvane::platform
