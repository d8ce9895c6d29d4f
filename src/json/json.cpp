#include "json/json.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <memory>
#include <pthread.h>

namespace quorvane::json {

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

std::string ReadError::to_string() const {
    if (!has_position) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string format_double(double d) {
    std::string s;
    append_double(s, d);
    return s;
}

void append_double(std::string& out, double d) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = t.find('e');
    if (e == std::string_view::npos) {
        out.append(t);
        if (t.find('.') == std::string_view::npos && t.find('n') == std::string_view::npos) out += ".0";
        return;
    }
    // 1e+21 -> 1e21
    out.append(t.substr(0, e + 1));
    std::string_view exp = t.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    out.append(exp);
}

std::string describe_unexpected(const Event& e) {
    switch (e.kind) {
    case Event::Object: return "map";
    case Event::Array: return "sequence";
    case Event::Null: return "null";
    case Event::Bool: return std::string("boolean `") + (e.b ? "true" : "false") + "`";
    case Event::Int64: return "integer `" + std::to_string(e.i) + "`";
    case Event::Uint64: return "integer `" + std::to_string(e.u) + "`";
    case Event::Double: return "floating point `" + format_double(e.d) + "`";
    case Event::String: {
        std::string s = "string \"";
        s.append(e.text);
        s += '"';
        return s;
    }
    }
    return "value";
}

bool fail_invalid_type(Reader& r, const Event& e, std::string_view expected) {
    std::string m = "invalid type: " + describe_unexpected(e) + ", expected ";
    m.append(expected);
    return r.fail(std::move(m));
}

bool fail_invalid_value(Reader& r, const Event& e, std::string_view expected) {
    std::string m = "invalid value: " + describe_unexpected(e) + ", expected ";
    m.append(expected);
    return r.fail(std::move(m));
}

std::string unknown_variant_message(std::string_view variant, const std::string_view* names, std::size_t count) {
    std::string m = "unknown variant `";
    m.append(variant);
    m += "`, expected ";
    if (count == 0) m += "nothing";
    else if (count == 1) m += "`" + std::string(names[0]) + "`";
    else if (count == 2) m += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    else {
        m += "one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i) m += ", ";
            m += '`';
            m.append(names[i]);
            m += '`';
        }
    }
    return m;
}

std::string missing_field_message(std::string_view key) {
    std::string m = "missing field `";
    m.append(key);
    m += '`';
    return m;
}

std::string duplicate_field_message(std::string_view key) {
    std::string m = "duplicate field `";
    m.append(key);
    m += '`';
    return m;
}

std::string invalid_length_message(std::size_t position, std::string_view record, std::size_t fields) {
    std::string m = "invalid length " + std::to_string(position) + ", expected struct ";
    m.append(record);
    m += " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
    return m;
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

Reader::Reader() = default;
Reader::~Reader() = default;

namespace {

// Builds a boost::json::value from events (for fields kept as free-form JSON).
class ValueFrame final : public Frame {
public:
    explicit ValueFrame(boost::json::value* target) : target_(target) {}
    bool on_key(Reader&, std::string_view key) override {
        pending_ = &target_->as_object()[boost::json::string_view(key.data(), key.size())];
        return true;
    }
    bool on_value(Reader& r, const Event& e) override {
        boost::json::value* slot;
        if (target_->is_array()) {
            target_->as_array().emplace_back(nullptr);
            slot = &target_->as_array().back();
        } else {
            slot = pending_;
        }
        return Codec<boost::json::value>::read(r, e, *slot);
    }
    bool on_end(Reader&) override { return true; }

private:
    boost::json::value* target_;
    boost::json::value* pending_ = nullptr;
};

} // namespace

bool Codec<boost::json::value>::read(Reader& r, const Event& e, boost::json::value& out) {
    switch (e.kind) {
    case Event::Object: out = boost::json::object(); return r.push<ValueFrame>(&out);
    case Event::Array: out = boost::json::array(); return r.push<ValueFrame>(&out);
    case Event::String: out = boost::json::string(boost::json::string_view(e.text.data(), e.text.size())); return true;
    case Event::Int64: out = e.i; return true;
    case Event::Uint64: out = e.u; return true;
    case Event::Double: out = e.d; return true;
    case Event::Bool: out = e.b; return true;
    case Event::Null: out = nullptr; return true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Text source: Boost.JSON's basic_parser feeding the reader
// ---------------------------------------------------------------------------

namespace {

struct Handler {
    constexpr static std::size_t max_object_size = std::size_t(-1);
    constexpr static std::size_t max_array_size = std::size_t(-1);
    constexpr static std::size_t max_key_size = std::size_t(-1);
    constexpr static std::size_t max_string_size = std::size_t(-1);

    Reader* r;
    std::string buf;     // pieces of a key, string or number split by the parser
    bool parts = false;

    static bool stop(boost::system::error_code& ec) {
        ec = boost::json::error::exception;  // "our handler refused"
        return false;
    }
    bool ok(bool b, boost::system::error_code& ec) { return b ? true : stop(ec); }

    std::string_view whole(boost::json::string_view s) {
        if (!parts) return {s.data(), s.size()};
        buf.append(s.data(), s.size());
        return buf;
    }
    void reset() {
        if (parts) {
            buf.clear();
            parts = false;
        }
    }

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }
    bool on_object_begin(boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Object;
        return ok(r->value(e), ec);
    }
    bool on_object_end(std::size_t, boost::system::error_code& ec) { return ok(r->end(), ec); }
    bool on_array_begin(boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Array;
        return ok(r->value(e), ec);
    }
    bool on_array_end(std::size_t, boost::system::error_code& ec) { return ok(r->end(), ec); }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::system::error_code& ec) {
        bool b = r->key(whole(s));
        reset();
        return ok(b, ec);
    }
    bool on_string_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::system::error_code& ec) {
        Event e;
        e.kind = Event::String;
        e.text = whole(s);
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_number_part(boost::json::string_view s, boost::system::error_code&) {
        buf.append(s.data(), s.size());
        parts = true;
        return true;
    }
    bool on_int64(std::int64_t v, boost::json::string_view s, boost::system::error_code& ec) {
        Event e;
        e.text = whole(s);
        if (v == 0 && !e.text.empty() && e.text.front() == '-') {
            // "-0" is a floating point value.
            e.kind = Event::Double;
            e.d = -0.0;
        } else {
            e.kind = Event::Int64;
            e.i = v;
        }
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_uint64(std::uint64_t v, boost::json::string_view s, boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Uint64;
        e.u = v;
        e.text = whole(s);
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_double(double v, boost::json::string_view s, boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Double;
        e.d = v;
        e.text = whole(s);
        bool b = r->value(e);
        reset();
        return ok(b, ec);
    }
    bool on_bool(bool v, boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Bool;
        e.b = v;
        return ok(r->value(e), ec);
    }
    bool on_null(boost::system::error_code& ec) {
        Event e;
        e.kind = Event::Null;
        return ok(r->value(e), ec);
    }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }
};

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void set_position(ReadError& err, std::string_view body, std::size_t offset) {
    offset = std::min(offset, body.size());
    // 1-based line and column of the character at which reading stopped.
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (body[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    err.has_position = true;
    err.line = line;
    err.column = col;
}

std::string parser_message(const boost::system::error_code& ec, std::string_view body, std::size_t offset) {
    namespace je = boost::json;
    if (ec == je::error::incomplete) return "EOF while parsing a value";
    if (ec == je::error::too_deep) return "recursion limit exceeded";
    if (offset < body.size()) {
        char c = body[offset];
        if (c == ']' || c == '}') {
            std::size_t i = offset;
            while (i > 0 && is_ws(body[i - 1])) --i;
            if (i > 0 && body[i - 1] == ',') return "trailing comma";
        }
    }
    if (ec == je::error::syntax) {
        if (offset < body.size()) {
            std::size_t i = offset;
            while (i > 0 && is_ws(body[i - 1])) --i;
            char prev = i > 0 ? body[i - 1] : '\0';
            char c = body[offset];
            if (c == ':' || prev == '{') return "key must be a string";
            if (prev == ',' || prev == '[' || prev == ':') return "expected value";
            return "expected `,` or `]` or `}` or `:`";
        }
        return "expected value";
    }
    if (ec == je::error::expected_hex_digit) return "invalid escape";
    if (ec == je::error::illegal_leading_surrogate || ec == je::error::illegal_trailing_surrogate)
        return "lone leading surrogate in hex escape";
    if (ec == je::error::syntax) return "expected value";
    return ec.message();
}

// Parses with a bounded parser depth; the caller retries deep documents on a
// thread with a stack large enough for the parser's own recursion.
struct ParseRun {
    Reader* reader;
    std::string_view body;
    std::size_t max_depth;
    ReadError* err;
    bool result = false;
    bool too_deep = false;

    void operator()() {
        boost::json::parse_options opt;
        opt.max_depth = max_depth;
        boost::json::basic_parser<Handler> p(opt, Handler{reader});
        boost::system::error_code ec;
        std::size_t n = p.write_some(false, body.data(), body.size(), ec);
        if (ec) {
            if (reader->failed()) {
                err->message = reader->error();
            } else if (ec == boost::json::error::too_deep) {
                too_deep = true;
                return;
            } else {
                err->message = parser_message(ec, body, n);
            }
            set_position(*err, body, n);
            result = false;
            return;
        }
        for (std::size_t i = n; i < body.size(); ++i) {
            if (!is_ws(body[i])) {
                err->message = "trailing characters";
                set_position(*err, body, i);
                result = false;
                return;
            }
        }
        result = true;
    }
};

void* run_parse(void* arg) {
    (*static_cast<ParseRun*>(arg))();
    return nullptr;
}

// Depth up to which the parser's recursion is safe on any thread's stack.
constexpr std::size_t kShallowDepth = 512;

} // namespace

bool parse_text(std::string_view body, void (*init)(void*, Reader&), void* ctx, ReadError& err) {
    {
        Reader r;
        init(ctx, r);
        ParseRun run{&r, body, kShallowDepth, &err};
        run();
        if (!run.too_deep) return run.result;
    }
    // A value nested deeper than kShallowDepth can only be the value of an
    // undeclared key (records and lists stop at 127 levels). The parser
    // recurses once per level, so parse again, from a fresh start, on a thread
    // whose stack holds that recursion; the stack is reserved, not committed.
    constexpr std::size_t kBytesPerLevel = 512;
    constexpr std::size_t kMaxStack = std::size_t(1) << 30;
    std::size_t levels = std::min(body.size(), kMaxStack / kBytesPerLevel);
    std::size_t stack = std::max<std::size_t>(levels * kBytesPerLevel + (8u << 20), 16u << 20);
    auto r = std::make_unique<Reader>();
    init(ctx, *r);
    ParseRun deep{r.get(), body, levels, &err};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    pthread_t th;
    int rc = pthread_create(&th, &attr, &run_parse, &deep);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        err.message = "recursion limit exceeded";
        return false;
    }
    pthread_join(th, nullptr);
    if (deep.too_deep) {
        err.message = "recursion limit exceeded";
        err.has_position = false;
        return false;
    }
    return deep.result;
}

bool feed_value(Reader& r, const boost::json::value& v, ReadError& err) {
    // Recursive walk: values come from parsers with their own depth limit.
    struct Walk {
        Reader& r;
        bool operator()(const boost::json::value& v) {
            Event e;
            switch (v.kind()) {
            case boost::json::kind::null: e.kind = Event::Null; return r.value(e);
            case boost::json::kind::bool_: e.kind = Event::Bool; e.b = v.get_bool(); return r.value(e);
            case boost::json::kind::int64: e.kind = Event::Int64; e.i = v.get_int64(); return r.value(e);
            case boost::json::kind::uint64: e.kind = Event::Uint64; e.u = v.get_uint64(); return r.value(e);
            case boost::json::kind::double_: e.kind = Event::Double; e.d = v.get_double(); return r.value(e);
            case boost::json::kind::string: {
                const auto& s = v.get_string();
                e.kind = Event::String;
                e.text = std::string_view(s.data(), s.size());
                return r.value(e);
            }
            case boost::json::kind::array:
                e.kind = Event::Array;
                e.u = v.get_array().size();
                e.b = true;
                if (!r.value(e)) return false;
                for (const auto& x : v.get_array())
                    if (!(*this)(x)) return false;
                return r.end();
            case boost::json::kind::object:
                e.kind = Event::Object;
                if (!r.value(e)) return false;
                for (const auto& kv : v.get_object()) {
                    if (!r.key(std::string_view(kv.key().data(), kv.key().size()))) return false;
                    if (!(*this)(kv.value())) return false;
                }
                return r.end();
            }
            return false;
        }
    };
    if (Walk{r}(v)) return true;
    err.message = r.failed() ? r.error() : std::string("invalid value");
    err.has_position = false;
    return false;
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

void Writer::key(std::string_view k) {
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
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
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
