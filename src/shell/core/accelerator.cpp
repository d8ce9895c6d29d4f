/*
 * Turns hotkey text into GTK's accelerator form and finds the key code of a US key position. The
 * text is cut at each "+"; a part is tried as a modifier first and as a key second, using
 * lower-case name tables. Modifiers gather as bits and the single key is kept apart, so the output
 * order doesn't depend on the input order. The two public functions work independently and hold no
 * state.
 */
#include "shell/core/accelerator.hpp"

#include <array>
#include <optional>
#include <utility>

namespace quorvane::shell {
namespace {

// One bit each, so a modifier that is named twice, or under two names, still comes out once.
enum Modifier : unsigned { Control = 1, Alt = 2, Shift = 4, Super = 8 };

// Names must be in lower case here, because modifier_of lowers the token before comparing. The
// combined names give Control, while plain "cmd" gives Super.
constexpr std::array<std::pair<std::string_view, Modifier>, 15> kModifiers{{
    {"cmdorctrl", Control},
    {"commandorcontrol", Control},
    {"cmdorcontrol", Control},
    {"commandorctrl", Control},
    {"ctrl", Control},
    {"control", Control},
    {"alt", Alt},
    {"option", Alt},
    {"shift", Shift},
    {"super", Super},
    {"meta", Super},
    {"cmd", Super},
    {"command", Super},
    {"win", Super},
    {"windows", Super},
}};

// Lower-case input name first, then the GTK key name, whose case matters. The "+" key has to be
// written "plus", since the character itself separates the parts.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNamedKeys{{
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"plus", "plus"},
}};

// Changes ASCII letters only, so the result doesn't depend on the locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<Modifier> modifier_of(std::string_view token) {
    const std::string l = lower(token);
    for (const auto& [name, m] : kModifiers)
        if (l == name) return m;
    return std::nullopt;
}

// GTK key name of a key token, or nullopt when it is not a key we know.
std::optional<std::string> key_of(std::string_view token) {
    if (token.size() == 1) {
        char c = token[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, c);
        return std::nullopt;
    }
    // Reading token[0] needs a non-empty token, which to_gtk_accelerator ensures before calling.
    // Single characters have already returned, so token[1] exists too, and the length limit keeps
    // n at 99 or less.
    if ((token[0] == 'F' || token[0] == 'f') && token.size() <= 3) {
        int n = 0;
        for (std::size_t i = 1; i < token.size(); ++i) {
            if (token[i] < '0' || token[i] > '9') return std::nullopt;
            n = n * 10 + (token[i] - '0');
        }
        // "F12" builds n as 1 * 10 + 2 = 12 and is accepted. "F05" is refused for its leading zero
        // and "F25" for its range.
        if (token[1] != '0' && n >= 1 && n <= 24) return "F" + std::to_string(n);
        return std::nullopt;
    }
    const std::string l = lower(token);
    for (const auto& [name, gtk] : kNamedKeys)
        if (l == name) return std::string(gtk);
    return std::nullopt;
}

} // namespace

std::expected<std::string, std::string> to_gtk_accelerator(std::string_view accelerator) {
    const std::string quoted = "'" + std::string(accelerator) + "'";
    if (trim(accelerator).empty()) return std::unexpected("empty accelerator");

    unsigned modifiers = 0;
    std::optional<std::string> key;
    std::string key_token;
    std::size_t start = 0;
    // The "<=" lets a trailing "+" produce one last empty part. For "Ctrl+" start becomes 5, equal
    // to the size, and the empty token is reported as an error. Without a trailing "+", start ends
    // at size + 1 and the loop stops.
    while (start <= accelerator.size()) {
        std::size_t plus = accelerator.find('+', start);
        if (plus == std::string_view::npos) plus = accelerator.size();
        const std::string_view token = trim(accelerator.substr(start, plus - start));
        start = plus + 1;

        if (token.empty()) return std::unexpected("empty key or modifier in accelerator " + quoted);
        if (auto m = modifier_of(token)) {
            modifiers |= *m;
            continue;
        }
        auto k = key_of(token);
        if (!k) {
            // A part before the last "+" can only be a modifier.
            if (plus < accelerator.size())
                return std::unexpected("unknown modifier '" + std::string(token) + "' in accelerator " + quoted);
            return std::unexpected("unknown key '" + std::string(token) + "' in accelerator " + quoted);
        }
        // A repeated key counts as two keys as well, so "A+A" fails just like "A+B".
        if (key)
            return std::unexpected("accelerator " + quoted + " has two keys: '" + key_token + "' and '" +
                                   std::string(token) + "'");
        key = std::move(k);
        key_token = std::string(token);
    }
    if (!key) return std::unexpected("accelerator " + quoted + " has no key");

    // Testing the bits in this order gives the fixed sequence: "shift+ctrl+b" becomes
    // "<Control><Shift>B".
    std::string out;
    if (modifiers & Control) out += "<Control>";
    if (modifiers & Alt) out += "<Alt>";
    if (modifiers & Shift) out += "<Shift>";
    if (modifiers & Super) out += "<Super>";
    return out + *key;
}

std::optional<unsigned> us_key_position(std::string_view key) {
    if (key.size() != 1) return std::nullopt;
    char c = key[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The evdev codes of the rows: Q..P from 16, A..L from 30, Z..M from 44,
    // 1..9 from 2 and 0 at 11.
    constexpr std::array<std::pair<std::string_view, unsigned>, 3> kRows{{{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}}};
    constexpr unsigned kXOffset = 8;
    for (const auto& [row, first] : kRows) {
        // For "B", the third row gives 44 + 4 + 8 = 56.
        if (const auto at = row.find(c); at != std::string_view::npos) return first + static_cast<unsigned>(at) + kXOffset;
    }
    if (c >= '1' && c <= '9') return 2u + static_cast<unsigned>(c - '1') + kXOffset;
    // 0 is handled apart because its key comes after 9 in the number row, not before 1.
    if (c == '0') return 11u + kXOffset;
    return std::nullopt;
}

} // namespace quorvane::shell
