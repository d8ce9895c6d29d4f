/*
 * Sends one authenticated GET or POST to the League client and sorts the outcome into a value,
 * nothing or an error text. Each call builds its own client from the lockfile's port, sends, and
 * looks at the status before it decides whether to read the body. Transport failures and refused
 * statuses become infrastructure errors with distinct prefixes.
 */
#include "infrastructure/lcu/client.hpp"

#include "base/unicode.hpp"
#include "infrastructure/http_common/status.hpp"
#include "infrastructure/loopback_https/client.hpp"

namespace quorvane::infrastructure::lcu {

using loopback::LoopbackHttpsClient;
using loopback::LoopbackRequest;
using loopback::Stage;

namespace {

constexpr std::string_view kUser = "riot";

// The body of an answer that is reported as an error: text, or empty when it
// cannot be read.
boost::asio::awaitable<std::string> error_body(loopback::LoopbackResponse& response) {
    // A body that fails to arrive must not hide the status, which is the error being reported.
    auto body = co_await response.read_body();
    if (!body) co_return std::string{};
    co_return base::utf8_lossy(*body);
}

std::string failure_text(const loopback::Failure& f) {
    if (f.stage == Stage::Setup) return "client LCU: " + f.message;
    return "LCU request: " + f.message;
}

} // namespace

domain::Task<std::optional<std::string>> lcu_get_text(Lockfile lockfile, std::string path,
                                                      std::chrono::milliseconds deadline) {
    const LoopbackHttpsClient client(lockfile.port, deadline);
    auto response = co_await client.send(
        LoopbackRequest::get(std::move(path)).with_basic_auth(std::string(kUser), std::move(lockfile.password)));
    if (!response) co_return domain::infra(failure_text(response.error()));

    const unsigned status = response->status();
    // Tested before success(), because a 404 would otherwise be reported as an error.
    if (status == 404) co_return std::optional<std::string>{};
    if (!response->success()) {
        std::string body = co_await error_body(*response);
        co_return domain::infra("LCU " + http_common::status_text(status) + ": " + body);
    }
    auto body = co_await response->read_body();
    if (!body) co_return domain::infra("LCU JSON: " + body.error().message);
    // The bytes go out as received; lcu_get does the decoding.
    co_return std::optional<std::string>(std::move(*body));
}

domain::Task<domain::Unit> lcu_post(Lockfile lockfile, std::string path, boost::json::value body,
                                    std::chrono::milliseconds deadline) {
    const LoopbackHttpsClient client(lockfile.port, deadline);
    auto response = co_await client.send(LoopbackRequest::post_json(std::move(path), json::value_to_text(body))
                                             .with_basic_auth(std::string(kUser), std::move(lockfile.password)));
    if (!response) co_return domain::infra(failure_text(response.error()));

    const unsigned status = response->status();
    // Success is known from the status alone, so the body is left unread.
    if (response->success()) co_return domain::Unit{};
    // A 404 ends here too: for a POST it is a failure, not an empty answer.
    std::string text = co_await error_body(*response);
    co_return domain::infra("LCU POST " + http_common::status_text(status) + ": " + text);
}

} // namespace quorvane::infrastructure::lcu
