#pragma once
// Reading a command's JSON arguments by key into typed values.

#include "domain/error.hpp"
#include "json/json.hpp"
#include "platform/application.hpp"
#include "platform/arguments.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include <expected>

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace quorvane::lib::detail {

template <class Tuple, std::size_t N, class = std::make_index_sequence<N>>
struct TupleHead;
template <class... A, std::size_t N, std::size_t... I>
struct TupleHead<std::tuple<A...>, N, std::index_sequence<I...>> {
    using type = std::tuple<std::decay_t<std::tuple_element_t<I, std::tuple<A...>>>...>;
};

template <class F>
struct CommandTraits;

// A body takes its JSON arguments, then the state, and for some studio
// commands the application.
template <class R, class... A>
struct CommandTraits<R (*)(A...)> {
    using result = R;
    using all = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr bool takes_app =
        arity >= 2 && std::is_same_v<std::decay_t<std::tuple_element_t<arity - 1, all>>, platform::AppHandle>;
    static constexpr std::size_t json_arity = arity - (takes_app ? 2 : 1);
    using json_args = typename TupleHead<all, json_arity>::type;
};

template <class T>
struct is_optional_arg : std::false_type {};
template <class T>
struct is_optional_arg<std::optional<T>> : std::true_type {};

inline std::string invalid_args(std::string_view key, std::string_view command, std::string_view cause) {
    std::string m = "invalid args `";
    m.append(key).append("` for command `").append(command).append("`: ").append(cause);
    return m;
}

// One argument: absent (or null for an optional one) is "not given"; a
// required one that is absent fails naming the command and the key; a value
// of the wrong type or range fails with the reader's description.
template <class T>
std::expected<T, std::string> read_argument(const boost::json::object* args, std::string_view command,
                                            std::string_view key) {
    const boost::json::value* v = platform::find_argument(args, key);
    if (!v) {
        if constexpr (is_optional_arg<T>::value) {
            return T{};
        } else {
            return std::unexpected(invalid_args(
                key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
        }
    }
    auto r = json::from_value<T>(*v);
    if (!r) return std::unexpected(invalid_args(key, command, r.error().to_string()));
    return std::move(*r);
}

// Every argument of a command, in the order of its keys; the first failure
// stops the reading.
template <class Tuple, class Keys, std::size_t... I>
std::expected<Tuple, std::string> read_arguments_impl([[maybe_unused]] const boost::json::object* args,
                                                      [[maybe_unused]] std::string_view command,
                                                      [[maybe_unused]] const Keys& keys, std::index_sequence<I...>) {
    Tuple out;
    std::string error;
    const bool read = ([&] {
        auto one = read_argument<std::tuple_element_t<I, Tuple>>(args, command, keys[I]);
        if (!one) {
            error = std::move(one.error());
            return false;
        }
        std::get<I>(out) = std::move(*one);
        return true;
    }() && ...);
    if (!read) return std::unexpected(std::move(error));
    return out;
}

template <class Tuple, class Keys>
std::expected<Tuple, std::string> read_arguments(const boost::json::value& args, std::string_view command,
                                                 const Keys& keys) {
    return read_arguments_impl<Tuple>(args.if_object(), command, keys,
                                      std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

} // namespace quorvane::lib::detail
