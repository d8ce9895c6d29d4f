/*
 * Checks identifier text before a value is built from it, so that callers get either an accepted
 * identifier or an error. Blankness and trimming follow Unicode white space, and lengths of game
 * names count characters rather than bytes.
 */
#include "domain/identifiers.hpp"

#include "base/unicode.hpp"

namespace quorvane::domain {

namespace {

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool valid_game_name(std::string_view name) {
    const std::size_t n = base::count_scalars(name);
    if (n < 3 || n > 16) return false;
    if (name.find("  ") != std::string_view::npos) return false;
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t c = base::decode_scalar(name, pos);
        // Refuses the control characters on both sides of printable ASCII, 0x00 to 0x1F and 0x7F
        // to 0x9F.
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

bool valid_tag_line(std::string_view tag) {
    // Only ASCII is allowed, so bytes and characters coincide.
    if (tag.size() < 3 || tag.size() > 5) return false;
    for (char c : tag) {
        if (!is_ascii_alnum(c)) return false;
    }
    return true;
}

} // namespace

Result<Puuid> Puuid::create(std::string text) {
    // The trimmed view serves the test only; the text is stored with its outer blanks.
    if (base::trim_unicode_ws(text).empty()) return std::unexpected(DomainError(InvalidPuuid{"empty"}));
    return Puuid(std::move(text));
}

Result<MatchId> MatchId::create(std::string text) {
    if (base::trim_unicode_ws(text).empty()) return std::unexpected(DomainError(InvalidMatchId{"empty"}));
    return MatchId(std::move(text));
}

Result<RiotId> RiotId::parse(std::string_view text) {
    const std::string_view trimmed = base::trim_unicode_ws(text);
    // The first "#" splits. Further ones directly after it are dropped, so "Anna##EUW" gives the
    // tag "EUW", while "Anna#EUW#1" leaves "EUW#1", which the tag check refuses.
    const std::size_t hash = trimmed.find('#');
    if (hash == std::string_view::npos) return std::unexpected(DomainError(InvalidRiotId{std::string(text)}));

    const std::string_view name = base::trim_unicode_ws(trimmed.substr(0, hash));
    std::string_view tag = base::trim_unicode_ws(trimmed.substr(hash + 1));
    while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);

    // Built before the checks so that the error can carry the cleaned form.
    RiotId id{std::string(name), std::string(tag)};
    if (!valid_game_name(name) || !valid_tag_line(tag)) {
        return std::unexpected(DomainError(InvalidRiotId{id.to_string()}));
    }
    return id;
}

} // namespace quorvane::domain
