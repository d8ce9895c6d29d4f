#pragma once
// Requests to the League client's local HTTPS API: https://127.0.0.1:<port>
// from the lockfile, basic authentication "riot" + the lockfile's password,
// a new connection for every request.
//
// Failure texts (all `Infrastructure`):
//   "client LCU: <cause>"       the HTTPS client could not be made
//   "LCU request: <cause>"      nothing came back in time (refused, TLS, deadline)
//   "LCU <status>: <body>"      GET answered outside 2xx, other than 404
//   "LCU JSON: <cause>"         GET answered 2xx; the body did not arrive whole or does not decode
//   "LCU POST <status>: <body>" POST answered outside 2xx (404 included)

#include "domain/error.hpp"
#include "domain/ports.hpp"
#include "infrastructure/lcu/lockfile.hpp"
#include "json/json.hpp"
#include "base/try.hpp"

#include <boost/json/value.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace quorvane::infrastructure::lcu {

// One total deadline per request.
struct LcuDeadlines {
    std::chrono::milliseconds get{5000};
    std::chrono::milliseconds post{10000};
};

// GET `path`: the body of a 2xx answer, nothing on 404, or an error.
domain::Task<std::optional<std::string>> lcu_get_text(Lockfile lockfile, std::string path,
                                                      std::chrono::milliseconds deadline = LcuDeadlines{}.get);

// GET `path`, decoded as `T`: the record, nothing on 404, or an error.
template <class T>
domain::Task<std::optional<T>> lcu_get(Lockfile lockfile, std::string path,
                                       std::chrono::milliseconds deadline = LcuDeadlines{}.get) {
    QV_CO_TRY(body, co_await lcu_get_text(std::move(lockfile), std::move(path), deadline));
    if (!*body) co_return std::optional<T>{};
    auto decoded = json::from_text<T>(**body);
    if (!decoded) co_return domain::infra("LCU JSON: " + decoded.error().to_string());
    co_return std::optional<T>(std::move(*decoded));
}

// POST `path` with `body` written compactly as application/json. The answer's
// body is not read on success.
domain::Task<domain::Unit> lcu_post(Lockfile lockfile, std::string path, boost::json::value body,
                                    std::chrono::milliseconds deadline = LcuDeadlines{}.post);

} // namespace quorvane::infrastructure::lcu
