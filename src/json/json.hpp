#pragma once
// The JSON layer's entry points, driven by the field tables of record.hpp:
//
//   from_text<T>(body)   whole body of an answer or file, read in one pass
//                        straight into the record, no tree
//   from_value<T>(value) a boost::json::value (settings store, arguments)
//   to_text(x)           compact text
//   to_pretty_text(x)    two-space indentation, no final line break
//   to_value(x)          a boost::json::value
//
// The reading rules are those of reader.hpp; the writing rules those of
// writer.hpp.

#include "json/codec.hpp"

#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace quorvane::json {

template <class T>
ReadResult<T> from_text(std::string_view body) {
    T out{};
    Reader r;
    r.set_root<RootFrame<T>>(&out);
    ReadError err;
    if (!parse_text(body, r, err)) return std::unexpected(std::move(err));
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
