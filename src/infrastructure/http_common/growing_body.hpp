#pragma once
// An HTTP body read into a std::string that grows with the bytes that actually
// arrive. Beast's string body reserves the announced Content-Length up front,
// so a peer announcing 900 TB aborts the program before sending a byte; here
// the announced length is never trusted for memory. An allocation that fails
// while the body grows fails the read with "Cannot allocate memory" instead of
// throwing out of the completion handler.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional/optional.hpp>

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

namespace quorvane::infrastructure::http_common {

struct GrowingStringBody {
    using value_type = std::string;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& ec) {
            body_.clear();
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
            std::size_t taken = 0;
            try {
                for (const auto b : boost::beast::buffers_range_ref(buffers)) {
                    body_.append(static_cast<const char*>(b.data()), b.size());
                    taken += b.size();
                }
            } catch (const std::exception&) {
                ec = std::make_error_code(std::errc::not_enough_memory);
                return taken;
            }
            ec = {};
            return taken;
        }

        void finish(boost::beast::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
    };
};

} // namespace quorvane::infrastructure::http_common
