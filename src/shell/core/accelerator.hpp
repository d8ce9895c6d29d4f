#pragma once
// The hotkey accelerator syntax ("CmdOrCtrl+Shift+B": modifiers and one key
// joined by "+") translated to GTK's accelerator form ("<Control><Shift>B").

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::shell {

// Modifiers (any case): CmdOrCtrl / CommandOrControl / CmdOrControl /
// CommandOrCtrl and Ctrl / Control -> <Control>; Alt / Option -> <Alt>; Shift;
// Super / Meta / Cmd / Command / Win -> <Super>. Keys (any case): A-Z, 0-9,
// F1-F24, and Space, Tab, Enter/Return, Escape/Esc, Backspace, Delete, Insert,
// Home, End, PageUp, PageDown and the arrows (Up/ArrowUp, ...). Spaces around
// the parts are ignored; modifiers come out once each, in the order Control,
// Alt, Shift, Super. The error text says what is wrong, quoting the input.
std::expected<std::string, std::string> to_gtk_accelerator(std::string_view accelerator);

// The X key code (evdev code + 8) of the key position that a US keyboard
// labels `key` ("A".."Z", "0".."9", any case); none for other keys, whose
// position does not move between layouts. The settings screen stores keys by
// position under their US names, so the hotkey grabs this position rather
// than whatever key types the letter in the current layout.
std::optional<unsigned> us_key_position(std::string_view key);

} // namespace quorvane::shell
