/*
 * Decides whether an address may be opened by testing it against the "opener" scope of the
 * permission table, after lowering its scheme. An address passes only if an allow pattern matches
 * and no deny pattern does.
 */
#include "shell/core/opener_scope.hpp"

#include "shell/core/permissions.hpp"

#include <string>

namespace quorvane::shell {
namespace {

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Schemes compare without regard to case: the scheme is lowered, the rest of
// the address kept as it is.
std::string with_lower_scheme(std::string_view url) {
    std::string out(url);
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return out;
    for (std::size_t i = 0; i < colon; ++i)
        if (!is_scheme_char(url[i])) return out;
    for (std::size_t i = 0; i < colon; ++i)
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return out;
}

bool any_matches(const boost::json::array& entries, const std::string& url) {
    for (const auto& entry : entries) {
        const auto* o = entry.if_object();
        const auto* pattern = o ? o->if_contains("url") : nullptr;
        // An entry without a string "url" matches nothing, in the allow list as well as in the
        // deny list.
        if (!pattern || !pattern->is_string()) continue;
        const auto& p = pattern->as_string();
        if (label_pattern_matches(std::string_view(p.data(), p.size()), url)) return true;
    }
    return false;
}

} // namespace

bool opener_url_allowed(std::string_view url) {
    // Read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    const auto& scopes = permission_table().global_scopes;
    const auto scope = scopes.find("opener");
    if (scope == scopes.end()) return false;
    const std::string normal = with_lower_scheme(url);
    return !any_matches(scope->second.deny, normal) && any_matches(scope->second.allow, normal);
}

} // namespace quorvane::shell
