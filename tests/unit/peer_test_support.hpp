#pragma once
// Small helpers shared by the tests that talk to the fake peer.

#include "domain/error.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::testing {

// The text of an infrastructure failure, or a marker naming the other variant.
inline std::string error_text(const domain::DomainError& e) {
    const auto* infra = e.get_if<domain::Infrastructure>();
    return infra ? infra->text : "<not an infrastructure error: " + e.display() + ">";
}

inline bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline std::uint16_t refused_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
    const auto port = a.local_endpoint().port();
    a.close();
    return port;
}

} // namespace quorvane::testing
