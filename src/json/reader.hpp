#pragma once
// The typed reader: a stack of frames fed with events by a source (the text
// of a body, or a boost::json::value). Records, lists and enumerations push
// frames (codec.hpp); scalars are read from the event itself.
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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane::json {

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

class Reader;

class Frame {
public:
    virtual bool on_key(Reader& r, std::string_view key) = 0;
    virtual bool on_value(Reader& r, const Event& e) = 0;
    virtual bool on_end(Reader& r) = 0;

protected:
    ~Frame() = default;
};

// Frames live in fixed slots, one per open level; undeclared values are
// skipped with a depth counter, so their depth costs nothing here.
class Reader {
public:
    static constexpr std::size_t kMaxDepth = 127;
    static constexpr std::size_t kSlotSize = 64;

    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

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

    // True while the value being read is the top-level value.
    bool at_root() const { return depth_ == 0; }
    // Bytes of the body not read yet (text sources; 0 for value trees).
    std::size_t text_left() const { return cursor_ ? static_cast<std::size_t>(text_end_ - *cursor_) : 0; }
    void set_text_cursor(const char* const* cursor, const char* end) {
        cursor_ = cursor;
        text_end_ = end;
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
    const char* const* cursor_ = nullptr;
    const char* text_end_ = nullptr;
};

// Sources. `parse_text` reads the whole body (trailing whitespace allowed) in
// one iterative pass, with memory of at most one byte per open bracket beyond
// the reader's own; `feed_value` walks a value tree. Both fill `err` on failure.
bool parse_text(std::string_view body, Reader& r, ReadError& err);
bool feed_value(Reader& r, const boost::json::value& v, ReadError& err);

// "integer `5`", "floating point `5.0`", "string \"x\"", "null", "map", ...
std::string describe_unexpected(const Event& e);
// "invalid type: <what came>, expected <expected>" and "invalid value: ...".
bool fail_invalid_type(Reader& r, const Event& e, std::string_view expected);
bool fail_invalid_value(Reader& r, const Event& e, std::string_view expected);

} // namespace quorvane::json
