#pragma once
// The references a typed read is measured against, on the same bytes:
//   tokenizer   Boost.JSON's basic_parser with a handler that does nothing
//               (the cost of reading the text at all)
//   value tree  boost::json::parse into a monotonic resource (the cost of a
//               general document, kept for comparison with earlier figures)
// and the interleaved timing loop that puts the three side by side.

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace bench {

struct NoOpHandler {
    constexpr static std::size_t max_object_size = std::size_t(-1);
    constexpr static std::size_t max_array_size = std::size_t(-1);
    constexpr static std::size_t max_key_size = std::size_t(-1);
    constexpr static std::size_t max_string_size = std::size_t(-1);
    using ec = boost::system::error_code;
    using sv = boost::json::string_view;
    bool on_document_begin(ec&) { return true; }
    bool on_document_end(ec&) { return true; }
    bool on_object_begin(ec&) { return true; }
    bool on_object_end(std::size_t, ec&) { return true; }
    bool on_array_begin(ec&) { return true; }
    bool on_array_end(std::size_t, ec&) { return true; }
    bool on_key_part(sv, std::size_t, ec&) { return true; }
    bool on_key(sv, std::size_t, ec&) { return true; }
    bool on_string_part(sv, std::size_t, ec&) { return true; }
    bool on_string(sv, std::size_t, ec&) { return true; }
    bool on_number_part(sv, ec&) { return true; }
    bool on_int64(std::int64_t, sv, ec&) { return true; }
    bool on_uint64(std::uint64_t, sv, ec&) { return true; }
    bool on_double(double, sv, ec&) { return true; }
    bool on_bool(bool, ec&) { return true; }
    bool on_null(ec&) { return true; }
    bool on_comment_part(sv, ec&) { return true; }
    bool on_comment(sv, ec&) { return true; }
};

// Tokenizes the whole text; aborts if it is not valid JSON.
inline std::size_t tokenize(std::string_view text) {
    boost::json::parse_options opt;
    opt.max_depth = 1024;
    boost::json::basic_parser<NoOpHandler> p(opt);
    boost::system::error_code ec;
    std::size_t n = p.write_some(false, text.data(), text.size(), ec);
    if (ec) std::abort();
    return n;
}

inline std::size_t value_tree(std::string_view text) {
    boost::json::monotonic_resource mr;
    auto v = boost::json::parse(boost::json::string_view(text.data(), text.size()), &mr);
    return v.is_array() ? v.get_array().size() : 1;
}

// Best time in seconds of each function over `rounds` rounds, the functions
// taking turns within every round so that all of them see the same machine.
// `between` runs untimed after each round (to free what a round kept).
inline std::vector<double> interleaved_best(int rounds, const std::vector<std::function<void()>>& fns,
                                            const std::function<void()>& between = {}) {
    std::vector<double> best(fns.size(), 1e30);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < fns.size(); ++i) {
            auto t0 = std::chrono::steady_clock::now();
            fns[i]();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            best[i] = std::min(best[i], s);
        }
        if (between) between();
    }
    return best;
}

} // namespace bench
