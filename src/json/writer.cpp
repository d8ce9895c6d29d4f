/*
 * Turns numbers, strings and JSON value trees into text appended to one growing buffer. The text
 * functions each make a Writer, walk the tree through the recursive value(), and take the finished
 * buffer. Commas and indentation come from the Writer's nesting state, so every key must be
 * followed by one value and every begin by its end.
 */
#include "json/json.hpp"

#include <algorithm>
#include <charconv>

namespace quorvane::json {

std::string format_double(double d) {
    std::string s;
    append_double(s, d);
    return s;
}

void append_double(std::string& out, double d) {
    // The shortest round-trip digits, then placed by hand: std::to_chars's own
    // choice between the two notations depends on which text is shorter
    // (100000 as "1e+05").
    char buf[40];
    // Scientific form gives a fixed shape to take apart: 1234.5 arrives as "1.2345e+03", which
    // becomes the digits 12345 and exponent 3.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    if (!t.empty() && t.front() == '-') {
        out += '-';
        t.remove_prefix(1);
    }
    const std::size_t e = t.find('e');
    std::string_view mantissa = t.substr(0, e);
    int exponent = 0;
    std::string_view exp_text = t.substr(e + 1);
    // std::from_chars accepts a minus sign but not a plus, so without this step the exponent would
    // stay 0.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    char digits[24];
    std::size_t n = 0;
    for (char c : mantissa)
        if (c != '.') digits[n++] = c;
    const std::string_view ds(digits, n);

    if (exponent >= 0 && exponent <= 15) {
        // An exponent of 3 means four digits before the point, so 12345 gives 1234.5. With fewer
        // digits than that, zeros fill the gap: 100000 has the digit 1 and exponent 5, so five
        // zeros follow.
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (n <= whole) {
            out.append(ds);
            out.append(whole - n, '0');
            out += ".0";
        } else {
            out.append(ds.substr(0, whole));
            out += '.';
            out.append(ds.substr(whole));
        }
        return;
    }
    if (exponent < 0 && exponent >= -5) {
        out += "0.";
        // The point already accounts for one place: 0.0001 has exponent -4 and gets three zeros
        // before its digit.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(ds);
        return;
    }
    out += ds.front();
    if (n > 1) {
        out += '.';
        out.append(ds.substr(1));
    }
    out += 'e';
    char eb[8];
    // Writing the exponent again from the integer drops the plus sign and zero padding, so "1e+16"
    // becomes 1e16 and "1e-06" becomes 1e-6.
    auto er = std::to_chars(eb, eb + sizeof eb, exponent);
    out.append(eb, er.ptr);
}

void Writer::key(std::string_view k) {
    // The comma and line break belong before the key; the flag set below makes the next value skip
    // its own.
    element();
    append_escaped(out_, k);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
}

void Writer::append_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get escaped as
        // control characters.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Plain bytes are copied in runs: this flushes the run before the escaped byte, and the
        // append after the loop writes the last one.
        out.append(s.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(s.data() + start, s.size() - start);
    out += '"';
}

void Writer::value(const boost::json::value& v, bool sorted) {
    switch (v.kind()) {
    case boost::json::kind::null: null(); return;
    case boost::json::kind::bool_: boolean(v.get_bool()); return;
    case boost::json::kind::int64: integer(v.get_int64()); return;
    case boost::json::kind::uint64: integer(v.get_uint64()); return;
    case boost::json::kind::double_: number(v.get_double()); return;
    case boost::json::kind::string: {
        const auto& s = v.get_string();
        string(std::string_view(s.data(), s.size()));
        return;
    }
    case boost::json::kind::array:
        begin_array();
        for (const auto& x : v.get_array()) value(x, sorted);
        end_array();
        return;
    case boost::json::kind::object: {
        const auto& o = v.get_object();
        begin_object();
        if (sorted) {
            // Sorting pointers leaves the const object untouched and copies no values. Order is by
            // byte, so "B" comes before "a".
            std::vector<const boost::json::key_value_pair*> kv;
            kv.reserve(o.size());
            for (const auto& p : o) kv.push_back(&p);
            std::sort(kv.begin(), kv.end(), [](auto* a, auto* b) {
                return std::string_view(a->key().data(), a->key().size()) <
                       std::string_view(b->key().data(), b->key().size());
            });
            for (auto* p : kv) {
                key(std::string_view(p->key().data(), p->key().size()));
                value(p->value(), sorted);
            }
        } else {
            for (const auto& p : o) {
                key(std::string_view(p.key().data(), p.key().size()));
                value(p.value(), sorted);
            }
        }
        end_object();
        return;
    }
    }
}

std::string value_to_text(const boost::json::value& v, bool sorted_keys) {
    Writer w(false);
    w.value(v, sorted_keys);
    return w.take();
}

std::string value_to_pretty_text(const boost::json::value& v, bool sorted_keys) {
    Writer w(true);
    w.value(v, sorted_keys);
    return w.take();
}

} // namespace quorvane::json
