#pragma once
// The JSON layer shared by every record of the program.
//
// Each record describes its fields once, in a table (key, member, presence),
// by specialising `json::Record<T>`; enumerations list their texts by
// specialising `json::Enum<E>`. One generic reader and one generic writer are
// driven by those tables:
//
//   from_text<T>(body)   whole body of an answer or file, read in one pass
//                        through Boost.JSON's streaming basic_parser, no tree
//   from_value<T>(value) a boost::json::value (settings store, arguments)
//   to_text(x)           compact text
//   to_pretty_text(x)    two-space indentation, no final line break
//   to_value(x)          a boost::json::value
//
// Reading rules (both sources): an object is read by key, keys compared byte
// for byte; undeclared keys are skipped with their value (well-formed JSON
// required, nested to any depth, never counted against the depth limit); a
// declared key seen twice fails before its value is read; at the closing brace
// missing fields are settled in declaration order (optional -> none, defaulted
// -> default, required -> "missing field"). An array is read by position.
// Integers must be written without fraction or exponent and fit the member's
// type; "-0" and integers beyond 64 bits count as floating point values.
// Floating point values are converted correctly rounded from their text; a
// magnitude beyond a double's range (1e400) fails with "number out of range".
// Text errors carry the line and the column of the last byte read (the last
// byte of the offending token; 0 when nothing of that line was read).

#include <boost/json/value.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvane::json {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

struct ReadError {
    std::string message;
    // Place where reading stopped (text sources only).
    bool has_position = false;
    std::size_t line = 0;
    std::size_t column = 0;

    // "message at line L column C" for text sources, "message" for values.
    std::string to_string() const;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

// ---------------------------------------------------------------------------
// Descriptions
// ---------------------------------------------------------------------------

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

// A field that takes `make_default()` when its key is absent (`null` still fails
// unless the member itself is optional).
template <class O, class M>
constexpr Field<O, M> defaulted(std::string_view key, M O::*member, M (*make_default)()) {
    return Field<O, M>{key, member, Presence::Defaulted, false, make_default};
}

// Specialise for every record:
//   template <> struct json::Record<Season> {
//       static constexpr std::string_view name = "Season";
//       static constexpr auto fields = std::make_tuple(required("code", &Season::code), ...);
//   };
template <class T>
struct Record;

// Specialise for every enumeration:
//   template <> struct json::Enum<Resolution> {
//       static constexpr std::string_view name = "Resolution";
//       static constexpr std::array<std::pair<std::string_view, Resolution>, 3> values{{...}};
//   };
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

// ---------------------------------------------------------------------------
// Events (what both sources produce)
// ---------------------------------------------------------------------------

struct Event {
    enum Kind : std::uint8_t { Object, Array, String, Int64, Uint64, Double, Bool, Null };
    Kind kind = Null;
    // String: the unescaped text. Numbers: the source text (may be empty for
    // values that did not come from text). Array from a value tree: `u` is the
    // element count and `b` is true.
    std::string_view text;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    bool b = false;
};

// Shortest round-trip text of a double, with ".0" when it would read as an
// integer; "null" is not produced here (callers decide for NaN/infinities).
std::string format_double(double d);
void append_double(std::string& out, double d);

// "integer `5`", "floating point `5.0`", "string \"x\"", "null", "map", ...
std::string describe_unexpected(const Event& e);

class Reader;

class Frame {
public:
    virtual bool on_key(Reader& r, std::string_view key) = 0;
    virtual bool on_value(Reader& r, const Event& e) = 0;
    virtual bool on_end(Reader& r) = 0;

protected:
    ~Frame() = default;
};

// The typed reader: a stack of frames fed with events. Undeclared values are
// skipped with a depth counter, never recursively.
class Reader {
public:
    static constexpr std::size_t kMaxDepth = 127;
    static constexpr std::size_t kSlotSize = 64;

    Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    // --- event input -----------------------------------------------------------
    bool key(std::string_view k) {
        if (skip_depth_) return true;
        return top_->on_key(*this, k);
    }
    bool value(const Event& e) {
        if (skip_depth_) {
            if (e.kind == Event::Object || e.kind == Event::Array) ++skip_depth_;
            return true;
        }
        if (skip_next_) {
            skip_next_ = false;
            if (e.kind == Event::Object || e.kind == Event::Array) skip_depth_ = 1;
            return true;
        }
        // A number beyond the range of a double (1e400) is refused wherever it
        // is read; skipped values only need to be well-formed.
        if (e.kind == Event::Double && std::isinf(e.d)) return fail("number out of range");
        return top_->on_value(*this, e);
    }
    bool end() {
        if (skip_depth_) {
            --skip_depth_;
            return true;
        }
        Frame* f = top_;
        bool ok = f->on_end(*this);
        pop();
        return ok;
    }

    // --- used by frames and codecs ---------------------------------------------
    void skip_next_value() { skip_next_ = true; }
    // True while the events belong to the value of an undeclared key.
    bool skipping() const { return skip_depth_ != 0 || skip_next_; }

    template <class F, class... A>
    bool push(A&&... args) {
        static_assert(sizeof(F) <= kSlotSize && alignof(F) <= alignof(std::max_align_t));
        if (depth_ >= kMaxDepth) return fail("recursion limit exceeded");
        ++depth_;
        top_ = ::new (static_cast<void*>(slots_[depth_].bytes)) F(std::forward<A>(args)...);
        frames_[depth_] = top_;
        return true;
    }
    template <class F, class... A>
    void set_root(A&&... args) {
        static_assert(sizeof(F) <= kSlotSize);
        top_ = ::new (static_cast<void*>(slots_[0].bytes)) F(std::forward<A>(args)...);
        frames_[0] = top_;
    }

    bool fail(std::string message) {
        if (!failed_) {
            failed_ = true;
            error_ = std::move(message);
        }
        return false;
    }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    void pop() {
        // Frames are trivially destructible by construction (no owned state).
        --depth_;
        top_ = frames_[depth_];
    }

    struct alignas(std::max_align_t) Slot { unsigned char bytes[kSlotSize]; };
    std::array<Slot, kMaxDepth + 1> slots_;
    std::array<Frame*, kMaxDepth + 1> frames_{};
    Frame* top_ = nullptr;
    std::size_t depth_ = 0;
    std::size_t skip_depth_ = 0;
    bool skip_next_ = false;
    bool failed_ = false;
    std::string error_;
};

// Sources. `parse_text` parses the whole body (trailing whitespace allowed)
// into a reader prepared by `init` (called again for a fresh reader when a very
// deep body has to be parsed a second time) and fills `err` on failure;
// `feed_value` walks a value.
bool parse_text(std::string_view body, void (*init)(void*, Reader&), void* ctx, ReadError& err);
bool feed_value(Reader& r, const boost::json::value& v, ReadError& err);

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(bool pretty = false) : pretty_(pretty) { out_.reserve(128); }

    void begin_object() { before_value(); out_ += '{'; open(); }
    void end_object() { close(); out_ += '}'; }
    void begin_array() { before_value(); out_ += '['; open(); }
    void end_array() { close(); out_ += ']'; }
    void key(std::string_view k);

    void null() { before_value(); out_ += "null"; }
    void boolean(bool b) { before_value(); out_ += b ? "true" : "false"; }
    void string(std::string_view s) { before_value(); append_escaped(out_, s); }
    template <class I>
    void integer(I v) {
        before_value();
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    // NaN and infinities are written as null.
    void number(double d) {
        before_value();
        if (!std::isfinite(d)) out_ += "null";
        else append_double(out_, d);
    }
    // A value tree; object keys sorted by their bytes when `sorted`.
    void value(const boost::json::value& v, bool sorted);

    std::string& str() { return out_; }
    std::string take() { return std::move(out_); }

    static void append_escaped(std::string& out, std::string_view s);

private:
    void before_value() {
        if (after_key_) { after_key_ = false; return; }
        element();
    }
    void element() {
        if (level_ == 0) return;
        if (!first_.back()) out_ += ',';
        first_.back() = false;
        if (pretty_) newline();
    }
    void open() { ++level_; first_.push_back(true); }
    void close() {
        --level_;
        bool empty = first_.back();
        first_.pop_back();
        if (pretty_ && !empty) newline();
    }
    void newline() {
        out_ += '\n';
        out_.append(level_ * 2, ' ');
    }

    std::string out_;
    bool pretty_;
    bool after_key_ = false;
    std::size_t level_ = 0;
    std::vector<bool> first_;
};

// ---------------------------------------------------------------------------
// Codecs
// ---------------------------------------------------------------------------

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

bool fail_invalid_type(Reader& r, const Event& e, std::string_view expected);
bool fail_invalid_value(Reader& r, const Event& e, std::string_view expected);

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
    explicit ListFrame(std::vector<T>* out) : out_(out) {}
    bool on_key(Reader& r, std::string_view) override { return r.fail("unexpected key in array"); }
    bool on_value(Reader& r, const Event& e) override {
        out_->emplace_back();
        return Codec<T>::read(r, e, out_->back());
    }
    bool on_end(Reader&) override { return true; }

private:
    std::vector<T>* out_;
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
    static bool read(Reader& r, const Event& e, std::vector<T, A>& out) {
        if (e.kind != Event::Array) return fail_invalid_type(r, e, "a sequence");
        out.clear();
        return r.push<ListFrame<T>>(&out);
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

    // Position of the field whose key equals `key`, or N.
    static std::size_t key_to_field(std::string_view key) {
        for (std::size_t i = 0; i < N; ++i) {
            if (kKeys[i].size() == key.size() && std::memcmp(kKeys[i].data(), key.data(), key.size()) == 0)
                return i;
        }
        return N;
    }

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

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

template <class T>
ReadResult<T> from_text(std::string_view body) {
    T out{};
    ReadError err;
    auto init = [](void* ctx, Reader& r) {
        T* o = static_cast<T*>(ctx);
        *o = T{};
        r.set_root<RootFrame<T>>(o);
    };
    if (!parse_text(body, init, &out, err)) return std::unexpected(std::move(err));
    return out;
}

template <class T>
ReadResult<T> from_value(const boost::json::value& v) {
    T out{};
    Reader r;
    r.set_root<RootFrame<T>>(&out);
    ReadError err;
    if (!feed_value(r, v, err)) return std::unexpected(std::move(err));
    return out;
}

template <class T>
void write(Writer& w, const T& v) {
    Codec<T>::write(w, v);
}

template <class T>
std::string to_text(const T& v) {
    Writer w(false);
    Codec<T>::write(w, v);
    return w.take();
}

template <class T>
std::string to_pretty_text(const T& v) {
    Writer w(true);
    Codec<T>::write(w, v);
    return w.take();
}

template <class T>
boost::json::value to_value(const T& v) {
    return Codec<T>::to_value(v);
}

// Value trees.
std::string value_to_text(const boost::json::value& v, bool sorted_keys = false);
std::string value_to_pretty_text(const boost::json::value& v, bool sorted_keys = true);

} // namespace quorvane::json
