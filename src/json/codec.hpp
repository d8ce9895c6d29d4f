#pragma once
// How each type is read, written and turned into a value tree: scalars,
// optional values, lists, enumerations (from their `Enum` texts) and records
// (from their `Record` field tables). A type of its own gets a
// `Codec<T>` specialisation with the same three functions.

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

#include <boost/json/value.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvane::json {

template <class T, class = void>
struct Codec;

template <class I>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
    else return "integer";
}

template <class I>
struct Codec<I, std::enable_if_t<is_integer_v<I>>> {
    static bool read(Reader& r, const Event& e, I& out) {
        using L = std::numeric_limits<I>;
        if (e.kind == Event::Int64) {
            if (e.i < static_cast<std::int64_t>(L::min()) ||
                (std::is_signed_v<I> ? e.i > static_cast<std::int64_t>(L::max())
                                     : static_cast<std::uint64_t>(e.i) > static_cast<std::uint64_t>(L::max())))
                return fail_invalid_value(r, e, integer_name<I>());
            out = static_cast<I>(e.i);
            return true;
        }
        if (e.kind == Event::Uint64) {
            if (e.u > static_cast<std::uint64_t>(L::max())) return fail_invalid_value(r, e, integer_name<I>());
            out = static_cast<I>(e.u);
            return true;
        }
        return fail_invalid_type(r, e, integer_name<I>());
    }
    static void write(Writer& w, I v) { w.integer(v); }
    static boost::json::value to_value(I v) { return boost::json::value(v); }
};

template <>
struct Codec<double> {
    static bool read(Reader& r, const Event& e, double& out) {
        switch (e.kind) {
        case Event::Int64: out = static_cast<double>(e.i); return true;
        case Event::Uint64: out = static_cast<double>(e.u); return true;
        case Event::Double:
            if (std::isinf(e.d)) return r.fail("number out of range");
            out = e.d;
            return true;
        default: return fail_invalid_type(r, e, "f64");
        }
    }
    static void write(Writer& w, double v) { w.number(v); }
    static boost::json::value to_value(double v) {
        if (!std::isfinite(v)) return nullptr;
        return boost::json::value(v);
    }
};

template <>
struct Codec<bool> {
    static bool read(Reader& r, const Event& e, bool& out) {
        if (e.kind != Event::Bool) return fail_invalid_type(r, e, "a boolean");
        out = e.b;
        return true;
    }
    static void write(Writer& w, bool v) { w.boolean(v); }
    static boost::json::value to_value(bool v) { return boost::json::value(v); }
};

template <>
struct Codec<std::string> {
    static bool read(Reader& r, const Event& e, std::string& out) {
        if (e.kind != Event::String) return fail_invalid_type(r, e, "a string");
        out.assign(e.text.data(), e.text.size());
        return true;
    }
    static void write(Writer& w, const std::string& v) { w.string(v); }
    static boost::json::value to_value(const std::string& v) { return boost::json::value(boost::json::string_view(v.data(), v.size())); }
};

// A whole JSON value kept as it is (for peers' free-form payloads).
template <>
struct Codec<boost::json::value> {
    static bool read(Reader& r, const Event& e, boost::json::value& out);
    static void write(Writer& w, const boost::json::value& v) { w.value(v, false); }
    static boost::json::value to_value(const boost::json::value& v) { return v; }
};

template <class T>
struct Codec<std::optional<T>> {
    static bool read(Reader& r, const Event& e, std::optional<T>& out) {
        if (e.kind == Event::Null) {
            out.reset();
            return true;
        }
        out.emplace();
        return Codec<T>::read(r, e, *out);
    }
    static void write(Writer& w, const std::optional<T>& v) {
        if (v) Codec<T>::write(w, *v);
        else w.null();
    }
    static boost::json::value to_value(const std::optional<T>& v) {
        if (!v) return nullptr;
        return Codec<T>::to_value(*v);
    }
};

template <class T>
class ListFrame final : public Frame {
public:
    ListFrame(std::vector<T>* out, std::size_t text_left) : out_(out), start_left_(text_left) {}
    bool on_key(Reader& r, std::string_view) override { return r.fail("unexpected key in array"); }
    bool on_value(Reader& r, const Event& e) override {
        if (out_->size() == out_->capacity()) grow(r);
        return Codec<T>::read(r, e, out_->emplace_back());
    }
    bool on_end(Reader&) override { return true; }

private:
    // Short lists (items, spells, a roster) are the common case: they start
    // with room for several elements. A long list that is the whole body
    // (a match history) is sized from the bytes its first elements took and
    // the bytes left, so that its records are not moved again and again;
    // the room taken that way stays within a few times the bytes left.
    // Otherwise the room doubles.
    void grow(const Reader& r) {
        const std::size_t n = out_->size();
        std::size_t room = n == 0 ? kFirstRoom : 2 * n;
        if (start_left_ != 0 && n >= 32) {
            const std::size_t left = r.text_left();
            const std::size_t per = std::max<std::size_t>((start_left_ - left) / n, 1);
            const std::size_t estimate = n + left / per + 1;
            const std::size_t cap = n + 4 * left / sizeof(T) + 1;
            room = std::max(std::min(estimate, cap), n + n / 8 + 1);
        }
        out_->reserve(room);
    }

    static constexpr std::size_t kFirstRoom = sizeof(T) <= 64 ? 16 : 8;
    std::vector<T>* out_;
    std::size_t start_left_;  // bytes of text left when the list opened; 0: not the whole body
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
    static bool read(Reader& r, const Event& e, std::vector<T, A>& out) {
        if (e.kind != Event::Array) return fail_invalid_type(r, e, "a sequence");
        out.clear();
        return r.push<ListFrame<T>>(&out, r.at_root() ? r.text_left() : 0);
    }
    static void write(Writer& w, const std::vector<T, A>& v) {
        w.begin_array();
        for (const auto& x : v) Codec<T>::write(w, x);
        w.end_array();
    }
    static boost::json::value to_value(const std::vector<T, A>& v) {
        boost::json::array a;
        a.reserve(v.size());
        for (const auto& x : v) a.push_back(Codec<T>::to_value(x));
        return a;
    }
};

// --- enumerations -------------------------------------------------------------

std::string unknown_variant_message(std::string_view variant, const std::string_view* names, std::size_t count);

template <class E>
struct EnumInfo {
    static constexpr auto names() {
        std::array<std::string_view, Enum<E>::values.size()> n{};
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = Enum<E>::values[i].first;
        return n;
    }
    static constexpr auto kNames = names();

    static bool match(Reader& r, std::string_view text, E& out) {
        for (const auto& [name, value] : Enum<E>::values) {
            if (name == text) {
                out = value;
                return true;
            }
        }
        return r.fail(unknown_variant_message(text, kNames.data(), kNames.size()));
    }
    static std::string_view text(E v) {
        for (const auto& [name, value] : Enum<E>::values)
            if (value == v) return name;
        return {};
    }
};

// An enumeration written as an object with one key, the variant, whose value is null.
template <class E>
class EnumObjectFrame final : public Frame {
public:
    explicit EnumObjectFrame(E* out) : out_(out) {}
    bool on_key(Reader& r, std::string_view key) override {
        if (keys_++ > 0) return r.fail("invalid value: map, expected map with a single key");
        return EnumInfo<E>::match(r, key, *out_);
    }
    bool on_value(Reader& r, const Event& e) override {
        if (e.kind != Event::Null) return fail_invalid_type(r, e, "unit variant");
        return true;
    }
    bool on_end(Reader& r) override {
        if (keys_ != 1) return r.fail("invalid value: map, expected map with a single key");
        return true;
    }

private:
    E* out_;
    std::size_t keys_ = 0;
};

template <class E>
struct Codec<E, std::enable_if_t<is_enum_described<E>::value>> {
    static bool read(Reader& r, const Event& e, E& out) {
        if (e.kind == Event::String) return EnumInfo<E>::match(r, e.text, out);
        if (e.kind == Event::Object) return r.push<EnumObjectFrame<E>>(&out);
        return fail_invalid_type(r, e, "string or map");
    }
    static void write(Writer& w, E v) { w.string(EnumInfo<E>::text(v)); }
    static boost::json::value to_value(E v) {
        auto t = EnumInfo<E>::text(v);
        return boost::json::value(boost::json::string_view(t.data(), t.size()));
    }
};

// --- key lookup -------------------------------------------------------------------------

// A key as two words that together hold all of its bytes when it has at most
// 16 (first and last eight, first and last four, or three sampled bytes).
struct KeyWords {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
};

constexpr std::uint64_t load_word(const char* p, std::size_t n) {  // n is 4 or 8
    if (!std::is_constant_evaluated()) {
        if (n == 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

constexpr KeyWords key_words(const char* p, std::size_t n) {
    if (n >= 8) return {load_word(p, 8), load_word(p + n - 8, 8)};
    if (n >= 4) return {load_word(p, 4), load_word(p + n - 4, 4)};
    if (n == 0) return {};
    return {std::uint64_t(static_cast<unsigned char>(p[0])) | std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16,
            0};
}

// An open-addressing table from key to field position, built at compile time
// from the field table: at least four slots per key, and the multiplier (out
// of a few candidates) that leaves the fewest keys away from their first slot.
// A lookup reads the key's bytes once: the same two words give the slot and,
// with the length, settle equality for keys of up to 16 bytes.
template <std::size_t N>
struct KeyTable {
    static constexpr std::size_t kBits = [] {
        std::size_t b = 2;
        while ((std::size_t(1) << b) < 4 * N) ++b;
        return b;
    }();
    static constexpr std::size_t kSize = std::size_t(1) << kBits;
    static constexpr std::uint8_t kEmpty = 0xFF;

    std::array<std::uint8_t, kSize> slots{};
    std::array<KeyWords, N> words{};
    std::uint64_t seed = 0;

    constexpr std::size_t slot_of(const KeyWords& w, std::size_t n) const {
        const std::uint64_t mix = w.head + ((w.tail << 7) | (w.tail >> 57)) * 0xC2B2AE3D27D4EB4Full + n;
        return static_cast<std::size_t>((mix * seed) >> (64 - kBits));
    }

    static constexpr KeyTable build(const std::array<std::string_view, N>& keys) {
        KeyTable best;
        std::size_t best_cost = std::size_t(-1);
        for (std::uint64_t attempt = 0; attempt < 64 && best_cost != 0; ++attempt) {
            KeyTable t;
            t.seed = (0xD6E8FEB86659FD93ull + attempt * 0x9E3779B97F4A7C16ull) | 1;
            for (auto& s : t.slots) s = kEmpty;
            std::size_t cost = 0;
            for (std::size_t f = 0; f < N; ++f) {
                t.words[f] = key_words(keys[f].data(), keys[f].size());
                std::size_t i = t.slot_of(t.words[f], keys[f].size());
                while (t.slots[i] != kEmpty) {
                    i = (i + 1) & (kSize - 1);
                    ++cost;
                }
                t.slots[i] = static_cast<std::uint8_t>(f);
            }
            if (cost < best_cost) {
                best = t;
                best_cost = cost;
            }
        }
        return best;
    }

    // g++ 12 warns about the middle comparison when it inlines a call with a
    // short literal key, although that branch only runs for keys over 16
    // bytes: a false alarm, silenced here alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    std::size_t find(const std::array<std::string_view, N>& keys, std::string_view key) const {
        const std::size_t n = key.size();
        const KeyWords w = key_words(key.data(), n);
        for (std::size_t i = slot_of(w, n);; i = (i + 1) & (kSize - 1)) {
            const std::uint8_t f = slots[i];
            if (f == kEmpty) return N;
            if (keys[f].size() == n && words[f].head == w.head && words[f].tail == w.tail &&
                (n <= 16 || std::memcmp(keys[f].data() + 8, key.data() + 8, n - 16) == 0))
                return f;
        }
    }
#pragma GCC diagnostic pop
};

// --- records ----------------------------------------------------------------------

std::string missing_field_message(std::string_view key);
std::string duplicate_field_message(std::string_view key);
std::string invalid_length_message(std::size_t position, std::string_view record, std::size_t fields);

// The default of a defaulted field (a value-initialised member without a maker).
template <class M>
M make_default_value(M (*make)()) {
    return make != nullptr ? make() : M{};
}

template <class T>
struct RecordInfo {
    static constexpr std::size_t N = field_count<T>();
    static_assert(N <= 64, "records hold at most 64 fields");

    template <std::size_t... I>
    static constexpr std::array<std::string_view, N> make_keys(std::index_sequence<I...>) {
        return {std::get<I>(Record<T>::fields).key...};
    }
    static constexpr std::array<std::string_view, N> kKeys = make_keys(std::make_index_sequence<N>{});

    static constexpr KeyTable<N> kTable = KeyTable<N>::build(kKeys);

    // Position of the field whose key equals `key`, or N.
    static std::size_t key_to_field(std::string_view key) { return kTable.find(kKeys, key); }

    using ReadFn = bool (*)(Reader&, const Event&, T&);
    using SettleFn = bool (*)(T&);  // true when the field may stay without a value

    template <std::size_t I>
    static bool read_field(Reader& r, const Event& e, T& obj) {
        const auto& f = std::get<I>(Record<T>::fields);
        using M = typename std::remove_cvref_t<decltype(f)>::member_type;
        return Codec<M>::read(r, e, obj.*(f.member));
    }
    // Object form: settles a field that had no key.
    template <std::size_t I>
    static bool settle_field(T& obj) {
        const auto& f = std::get<I>(Record<T>::fields);
        using M = typename std::remove_cvref_t<decltype(f)>::member_type;
        switch (f.presence) {
        case Presence::Optional:
            if constexpr (is_optional<M>::value) obj.*(f.member) = std::nullopt;
            return true;
        case Presence::Defaulted:
            obj.*(f.member) = make_default_value<M>(f.make_default);
            return true;
        case Presence::Required: return false;
        }
        return false;
    }
    // Array form: settles a field whose element is missing at the end.
    template <std::size_t I>
    static bool settle_array_field(T& obj) {
        const auto& f = std::get<I>(Record<T>::fields);
        if (!f.omittable_in_array) return false;
        return settle_field<I>(obj);
    }

    template <std::size_t... I>
    static constexpr std::array<ReadFn, N> make_readers(std::index_sequence<I...>) { return {&read_field<I>...}; }
    template <std::size_t... I>
    static constexpr std::array<SettleFn, N> make_settlers(std::index_sequence<I...>) { return {&settle_field<I>...}; }
    template <std::size_t... I>
    static constexpr std::array<SettleFn, N> make_array_settlers(std::index_sequence<I...>) { return {&settle_array_field<I>...}; }

    static constexpr std::array<ReadFn, N> kReaders = make_readers(std::make_index_sequence<N>{});
    static constexpr std::array<SettleFn, N> kSettlers = make_settlers(std::make_index_sequence<N>{});
    static constexpr std::array<SettleFn, N> kArraySettlers = make_array_settlers(std::make_index_sequence<N>{});
};

template <class T>
class RecordFrame final : public Frame {
    using Info = RecordInfo<T>;

public:
    RecordFrame(T* out, bool array_form, std::uint64_t known_length = 0, bool length_known = false)
        : out_(out), known_length_(known_length), array_(array_form), length_known_(length_known) {}

    bool on_key(Reader& r, std::string_view key) override {
        std::size_t i = Info::key_to_field(key);
        if (i == Info::N) {
            r.skip_next_value();
            return true;
        }
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (seen_ & bit) return r.fail(duplicate_field_message(key));
        seen_ |= bit;
        pending_ = i;
        return true;
    }
    bool on_value(Reader& r, const Event& e) override {
        if (array_) {
            if (next_ == Info::N) {
                // A value tree knows its length; text only knows there is more.
                if (length_known_)
                    return r.fail("invalid length " + std::to_string(known_length_) + ", expected fewer elements in array");
                return r.fail("trailing characters");
            }
            return Info::kReaders[next_++](r, e, *out_);
        }
        return Info::kReaders[pending_](r, e, *out_);
    }
    bool on_end(Reader& r) override {
        if (array_) {
            for (std::size_t i = next_; i < Info::N; ++i) {
                if (!Info::kArraySettlers[i](*out_))
                    return r.fail(invalid_length_message(i, Record<T>::name, Info::N));
            }
            return true;
        }
        if (seen_ == all_bits()) return true;
        for (std::size_t i = 0; i < Info::N; ++i) {
            if (!(seen_ & (std::uint64_t(1) << i)) && !Info::kSettlers[i](*out_))
                return r.fail(missing_field_message(Info::kKeys[i]));
        }
        return true;
    }

private:
    static constexpr std::uint64_t all_bits() {
        return Info::N == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << Info::N) - 1);
    }
    T* out_;
    std::uint64_t seen_ = 0;
    std::uint64_t known_length_;
    std::uint32_t next_ = 0;
    std::uint32_t pending_ = 0;
    bool array_;
    bool length_known_;
};

template <class T>
struct Codec<T, std::enable_if_t<is_record<T>::value>> {
    static bool read(Reader& r, const Event& e, T& out) {
        if (e.kind == Event::Object) return r.push<RecordFrame<T>>(&out, false);
        if (e.kind == Event::Array) return r.push<RecordFrame<T>>(&out, true, e.u, e.b);
        return fail_invalid_type(r, e, std::string("struct ").append(Record<T>::name));
    }
    static void write(Writer& w, const T& v) {
        w.begin_object();
        std::apply([&](const auto&... f) {
            ((w.key(f.key), Codec<typename std::remove_cvref_t<decltype(f)>::member_type>::write(w, v.*(f.member))), ...);
        }, Record<T>::fields);
        w.end_object();
    }
    static boost::json::value to_value(const T& v) {
        boost::json::object o;
        std::apply([&](const auto&... f) {
            ((o[boost::json::string_view(f.key.data(), f.key.size())] =
                  Codec<typename std::remove_cvref_t<decltype(f)>::member_type>::to_value(v.*(f.member))), ...);
        }, Record<T>::fields);
        return o;
    }
};

// --- the root of a read ---------------------------------------------------------------

template <class T>
class RootFrame final : public Frame {
public:
    explicit RootFrame(T* out) : out_(out) {}
    bool on_key(Reader& r, std::string_view) override { return r.fail("unexpected key"); }
    bool on_value(Reader& r, const Event& e) override { return Codec<T>::read(r, e, *out_); }
    bool on_end(Reader& r) override { return r.fail("unexpected end"); }

private:
    T* out_;
};

} // namespace quorvane::json
