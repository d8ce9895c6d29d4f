// The texts of reading failures.

#include "json/json.hpp"

namespace quorvane::json {

// Only text sources set has_position; for a value tree the line and column stay 0 and are left
// out.
std::string ReadError::to_string() const {
    if (!has_position) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Object and Array events mark only the opening of a container, so just the kind can be named, not
// the contents.
std::string describe_unexpected(const Event& e) {
    switch (e.kind) {
    case Event::Object: return "map";
    case Event::Array: return "sequence";
    case Event::Null: return "null";
    case Event::Bool: return std::string("boolean `") + (e.b ? "true" : "false") + "`";
    case Event::Int64: return "integer `" + std::to_string(e.i) + "`";
    case Event::Uint64: return "integer `" + std::to_string(e.u) + "`";
    // Formatted from the parsed double, not from e.text, which may be empty for events from a
    // value tree.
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

// Returns false through Reader::fail, so a frame can return this call directly; if a failure is
// already recorded, that first message stays.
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

// names must hold at least count entries; it is not read when count is 0. Three names a, b, c end
// in "expected one of `a`, `b`, `c`".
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

// Only builds the text; the failure is recorded once the caller hands it to Reader::fail.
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

// Position 1, record Point and 2 fields give "invalid length 1, expected struct Point with 2
// elements"; only exactly 1 field takes the singular.
std::string invalid_length_message(std::size_t position, std::string_view record, std::size_t fields) {
    std::string m = "invalid length " + std::to_string(position) + ", expected struct ";
    m.append(record);
    m += " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
    return m;
}

} // namespace quorvane::json
