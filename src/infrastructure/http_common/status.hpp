#pragma once
// Small pieces of HTTP shared by the League client, the game API and the
// statistics service clients: the standard reason phrase of a status code.
// (An answer's body becomes text through base::utf8_lossy.)

#include <chrono>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::http_common {

// The registered reason phrase of `status` ("Not Found" for 404,
// "Internal Server Error" for 500), or "<unknown status code>".
std::string_view reason_phrase(unsigned status);

// "500 Internal Server Error": the code, a space and its reason phrase.
std::string status_text(unsigned status);

// An interim answer (100 Continue, 103 Early Hints...), which precedes the
// final one on the same exchange. 101 is not one: it ends HTTP on the
// connection.
constexpr bool is_interim(unsigned status) { return status >= 100 && status <= 199 && status != 101; }

// A time limit as a failure text gives it: "30 min", "60 s", "1500 ms".
std::string duration_text(std::chrono::milliseconds d);

} // namespace quorvane::infrastructure::http_common
