#pragma once
// Everything a record author needs: the field table of a record and the texts
// of an enumeration. Each record describes its fields once, in declaration
// order, by specialising `json::Record<T>`; that one table drives reading
// and writing (see json.hpp for the entry points):
//
//   namespace quorvane::json {
//   template <>
//   struct Record<domain::Season> {
//       using T = domain::Season;
//       static constexpr std::string_view name = "Season";
//       static constexpr auto fields = std::make_tuple(
//           required("code", &T::code),
//           optional("endAt", &T::end_at),
//           defaulted("isCurrent", &T::is_current));
//   };
//   }
//
// Enumerations list their texts by specialising `json::Enum<E>`:
//
//   template <>
//   struct Enum<domain::FrameRate> {
//       using E = domain::FrameRate;
//       static constexpr std::string_view name = "FrameRate";
//       static constexpr std::array<std::pair<std::string_view, E>, 2> values{{{"fps30", E::Fps30}, {"fps60", E::Fps60}}};
//   };

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvane::json {

// What a missing key gives at the closing brace: required -> "missing field",
// optional -> none, defaulted -> the default (a `null` still fails unless the
// member itself is optional).
enum class Presence : std::uint8_t { Required, Optional, Defaulted };

template <class Owner, class Member>
struct Field {
    using owner_type = Owner;
    using member_type = Member;
    std::string_view key;
    Member Owner::*member;
    Presence presence = Presence::Required;
    // The array form may end before this field (it then takes its default).
    bool omittable_in_array = false;
    // The default of a defaulted field; value-initialised when null.
    Member (*make_default)() = nullptr;

    // Marks the field as one whose element may be missing at the end of the
    // array form.
    constexpr Field omittable() const {
        Field f = *this;
        f.omittable_in_array = true;
        return f;
    }
};

template <class O, class M>
constexpr Field<O, M> required(std::string_view key, M O::*member) {
    return Field<O, M>{key, member, Presence::Required, false, nullptr};
}

template <class O, class M>
constexpr Field<O, std::optional<M>> optional(std::string_view key, std::optional<M> O::*member) {
    return Field<O, std::optional<M>>{key, member, Presence::Optional, false, nullptr};
}

// A field that takes the member type's value-initialised value (0, false,
// empty) when its key is absent.
template <class O, class M>
constexpr Field<O, M> defaulted(std::string_view key, M O::*member) {
    return Field<O, M>{key, member, Presence::Defaulted, false, nullptr};
}

// A field that takes `make_default()` when its key is absent.
template <class O, class M>
constexpr Field<O, M> defaulted(std::string_view key, M O::*member, M (*make_default)()) {
    return Field<O, M>{key, member, Presence::Defaulted, false, make_default};
}

template <class T>
struct Record;

template <class E>
struct Enum;

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(Record<T>::fields)>> : std::true_type {};

template <class T, class = void>
struct is_enum_described : std::false_type {};
template <class T>
struct is_enum_described<T, std::void_t<decltype(Enum<T>::values)>> : std::true_type {};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool is_integer_v = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
constexpr std::size_t field_count() {
    return std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;
}

} // namespace quorvane::json
