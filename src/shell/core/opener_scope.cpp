#include "shell/core/opener_scope.hpp"

#include <array>

namespace quorvane::shell {
namespace {

// The scope's allow list, in its order: mailto:*, tel:*, http://*, https://*.
constexpr std::array<std::string_view, 4> kAllowedPrefixes{"mailto:", "tel:", "http://", "https://"};

bool starts_with_icase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool opener_url_allowed(std::string_view url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    for (std::string_view prefix : kAllowedPrefixes)
        if (starts_with_icase(url, prefix)) return true;
    return false;
}

} // namespace quorvane::shell
