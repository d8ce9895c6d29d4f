// What a page sends over the bridge, on arbitrary bytes: the message text read
// as JSON, its "cmd" and "args" taken apart, and the argument readers of the
// commands applied to every argument. None may crash; each either reads a
// value or fails with a text.

#include "json/json.hpp"

#include <boost/json/parse.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <class T>
void read_as(const boost::json::value& v) {
    auto r = quorvane::json::from_value<T>(v);
    if (!r) (void)r.error().to_string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    boost::system::error_code ec;
    const boost::json::value message =
        boost::json::parse(boost::json::string_view(reinterpret_cast<const char*>(data), size), ec);
    if (ec) return 0;
    const auto* o = message.if_object();
    if (!o) return 0;
    if (const auto* cmd = o->if_contains("cmd"); !cmd || !cmd->is_string()) return 0;
    const auto* args = o->if_contains("args");
    if (!args || !args->is_object()) return 0;
    for (const auto& [key, value] : args->as_object()) {
        (void)key;
        read_as<std::string>(value);
        read_as<std::optional<std::string>>(value);
        read_as<std::int64_t>(value);
        read_as<std::optional<std::int64_t>>(value);
        read_as<std::uint64_t>(value);
        read_as<std::uint32_t>(value);
        read_as<bool>(value);
        read_as<double>(value);
        read_as<std::vector<std::string>>(value);
    }
    return 0;
}
