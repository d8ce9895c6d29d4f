/*
 * Turns errors into text and narrows domain errors to the few kinds a command reports. Each
 * conversion visits the variant with one lambda per alternative, so adding an alternative stops
 * the build until every visit handles it.
 */
#include "domain/error.hpp"

#include <cstdio>

namespace quorvane::domain {

namespace {
// Merges the call operators of several lambdas into one visitor, from which std::visit picks by
// the alternative's type.
template <class... F> struct overload : F... { using F::operator()...; };
template <class... F> overload(F...) -> overload<F...>;

} // namespace

std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not look like control characters; they are
    // copied through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string DomainError::display() const {
    return std::visit(overload{
        [](const NotFound&) { return std::string("not found"); },
        [](const InvalidRiotId& e) { return "invalid riot id: " + e.text; },
        [](const InvalidPuuid& e) { return "invalid puuid: " + e.text; },
        [](const InvalidMatchId& e) { return "invalid match id: " + e.text; },
        [](const Infrastructure& e) { return "infrastructure failure: " + e.text; },
    }, v_);
}

std::string DomainError::debug() const {
    return std::visit(overload{
        [](const NotFound&) { return std::string("NotFound"); },
        [](const InvalidRiotId& e) { return "InvalidRiotId(" + debug_quoted(e.text) + ")"; },
        [](const InvalidPuuid& e) { return "InvalidPuuid(" + debug_quoted(e.text) + ")"; },
        [](const InvalidMatchId& e) { return "InvalidMatchId(" + debug_quoted(e.text) + ")"; },
        [](const Infrastructure& e) { return "Infrastructure(" + debug_quoted(e.text) + ")"; },
    }, v_);
}

// The three invalid-identifier errors become one kind and lose their text. An infrastructure text
// passes on bare, whereas CommandError::display keeps the "infrastructure failure: " prefix.
CommandError CommandError::mapped(const DomainError& e) {
    return std::visit(overload{
        [](const NotFound&) { return CommandError::not_found(); },
        [](const InvalidRiotId&) { return CommandError::invalid_riot_id(); },
        [](const InvalidPuuid&) { return CommandError::invalid_riot_id(); },
        [](const InvalidMatchId&) { return CommandError::invalid_riot_id(); },
        [](const Infrastructure& i) { return CommandError::internal(i.text); },
    }, e.variant());
}

std::string CommandError::text() const {
    switch (kind_) {
    case Kind::NotFound: return "not found";
    case Kind::InvalidRiotId: return kInvalidRiotIdText;
    case Kind::Internal: return message_;
    }
    // Reached only if `kind_` holds no named enumerator; the switch has no default.
    return message_;
}

} // namespace quorvane::domain
