/*
 * Checks how accelerator text such as "Ctrl+1" is turned into GTK's form, and how a key label is
 * turned into an X key code. The tests loop over tables of cases and print the input when one
 * fails. A translation yields either the new text or an error message, and both are compared in
 * full, so rewording a message breaks these tests.
 */
#include "shell/core/accelerator.hpp"

#include <gtest/gtest.h>

namespace shell = quorvane::shell;

// Modifiers come out in a fixed order however they are typed: Shift+Ctrl+Alt+Super+Q gives
// <Control><Alt><Shift><Super>Q. One named twice, as in Ctrl+CmdOrCtrl+X, is written once.
TEST(Accelerator, TranslatesToGtkForm) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"CmdOrCtrl+Shift+B", "<Control><Shift>B"},
        {"cmdorctrl+shift+b", "<Control><Shift>B"},
        {"CommandOrControl+Alt+F9", "<Control><Alt>F9"},
        {"Ctrl+1", "<Control>1"},
        {"Control+0", "<Control>0"},
        {"Alt+Z", "<Alt>Z"},
        {"Option+A", "<Alt>A"},
        {"Super+F24", "<Super>F24"},
        {"Meta+F1", "<Super>F1"},
        {"Shift+Ctrl+Alt+Super+Q", "<Control><Alt><Shift><Super>Q"},
        {"Ctrl+CmdOrCtrl+X", "<Control>X"},
        {"B", "B"},
        {"F12", "F12"},
        {"f7", "F7"},
        {" CmdOrCtrl + Shift + B ", "<Control><Shift>B"},
        {"Ctrl+Space", "<Control>space"},
        {"Alt+PageDown", "<Alt>Page_Down"},
        {"Ctrl+ArrowUp", "<Control>Up"},
    };
    for (const auto& c : cases) {
        auto r = shell::to_gtk_accelerator(c.in);
        // Asserted, not just expected, because the next line reads *r, which needs a value.
        ASSERT_TRUE(r.has_value()) << c.in << ": " << r.error();
        EXPECT_EQ(*r, c.out) << c.in;
    }
}

// Function keys run from F1 to F24 without leading zeros, so F0, F01 and F25 are all unknown keys.
TEST(Accelerator, RefusesInvalidTextWithAClearReason) {
    struct Case { std::string_view in, error; };
    const Case cases[] = {
        {"", "empty accelerator"},
        {"   ", "empty accelerator"},
        {"Ctrl+", "empty key or modifier in accelerator 'Ctrl+'"},
        {"Ctrl++B", "empty key or modifier in accelerator 'Ctrl++B'"},
        {"+B", "empty key or modifier in accelerator '+B'"},
        {"Hyper+B", "unknown modifier 'Hyper' in accelerator 'Hyper+B'"},
        {"Ctrl+Shift", "accelerator 'Ctrl+Shift' has no key"},
        {"Ctrl+A+B", "accelerator 'Ctrl+A+B' has two keys: 'A' and 'B'"},
        {"Ctrl+F25", "unknown key 'F25' in accelerator 'Ctrl+F25'"},
        {"Ctrl+F0", "unknown key 'F0' in accelerator 'Ctrl+F0'"},
        {"Ctrl+F01", "unknown key 'F01' in accelerator 'Ctrl+F01'"},
        {"Ctrl+AB", "unknown key 'AB' in accelerator 'Ctrl+AB'"},
        {"Ctrl+é", "unknown key 'é' in accelerator 'Ctrl+é'"},
        {"<Control>B", "unknown key '<Control>B' in accelerator '<Control>B'"},
    };
    for (const auto& c : cases) {
        auto r = shell::to_gtk_accelerator(c.in);
        ASSERT_FALSE(r.has_value()) << c.in << " -> " << *r;
        EXPECT_EQ(r.error(), c.error) << c.in;
    }
}

// Codes follow the place on the keyboard, not the character's value: 0 sits after 9, so 1 is 10, 9
// is 18 and 0 is 19.
TEST(Accelerator, NamesKeyPositionsByTheirUsLabels) {
    struct Case { std::string_view key; std::optional<unsigned> code; };
    // X key codes of a US keyboard (xmodmap -pke on an evdev server).
    const Case cases[] = {
        {"Q", 24u}, {"P", 33u}, {"A", 38u}, {"l", 46u}, {"Z", 52u}, {"B", 56u}, {"M", 58u},
        {"1", 10u}, {"9", 18u}, {"0", 19u},
        {"F1", std::nullopt}, {"", std::nullopt}, {"é", std::nullopt}, {";", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::us_key_position(c.key), c.code) << c.key;
}
