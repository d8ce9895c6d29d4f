#pragma once
// The writer: one byte buffer (initial room 128 bytes) appended to in one
// pass, compact or indented by two spaces. Text is escaped as JSON requires
// and no more (non-ASCII letters and the solidus are written as they are).

#include <boost/json/value.hpp>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::json {

// Shortest text that reads back as the same double: plain decimal notation
// for decimal exponents from -5 to 15 (100000.0, 0.0001), exponent notation
// outside (1e16, 1e-6); a whole value keeps ".0". Callers decide what NaN and
// the infinities become.
std::string format_double(double d);
void append_double(std::string& out, double d);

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

} // namespace quorvane::json
