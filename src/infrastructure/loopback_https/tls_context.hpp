#pragma once
// Inside the loopback layer only: the TLS context that its HTTPS client and
// its WebSocket client share. It verifies nothing, which is acceptable only
// because every connection made with it goes to the literal address
// 127.0.0.1; nothing outside src/infrastructure/loopback_https includes this.

#include <boost/asio/ssl/context.hpp>

#include <expected>
#include <memory>
#include <string>

namespace quorvane::infrastructure::loopback::detail {

// Made once, on first use; the error is the TLS library's text.
std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string> loopback_tls_context();

} // namespace quorvane::infrastructure::loopback::detail
