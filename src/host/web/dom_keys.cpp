/*
 * Puts key-map names and browser key events into one number space, so that a binding and an event
 * for the same key compare equal. The resolver turns a name into a number and dom_key_input does
 * the same for an event; both use letter() and the kNamedKeys table. Controller buttons get their
 * numbers from pad_button_input, which the resolver calls too.
 */
#include "host/web/dom_keys.h"

#include <cctype>
#include <string>

namespace {

// Named keys, letters aside: the key map's name and KeyboardEvent.code.
struct NamedKey {
    const char* name;
    const char* code;
};
// A row's index becomes part of the key's number, so both lookups must use this one table.
// "Return" is at index 19: that name and the code "Enter" both give 0x40000013.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", "Escape"},
    {"1", "Digit1"},
    {"2", "Digit2"},
    {"3", "Digit3"},
    {"4", "Digit4"},
    {"5", "Digit5"},
    {"6", "Digit6"},
    {"7", "Digit7"},
    {"8", "Digit8"},
    {"9", "Digit9"},
    {"0", "Digit0"},
    {"-", "Minus"},
    {"=", "Equal"},
    {"\\", "Backslash"},
    {"`", "Backquote"},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"[", "BracketLeft"},
    {"]", "BracketRight"},
    {"Return", "Enter"},
    {";", "Semicolon"},
    {"'", "Quote"},
    {",", "Comma"},
    {".", "Period"},
    {"/", "Slash"},
    {"Space", "Space"},
    {"PageDown", "PageDown"},
    {"PageUp", "PageUp"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Home", "Home"},
    {"End", "End"},
    {"Up", "ArrowUp"},
    {"Down", "ArrowDown"},
    {"Left", "ArrowLeft"},
    {"Right", "ArrowRight"},
    {"Keypad Enter", "NumpadEnter"},
    {"Keypad -", "NumpadSubtract"},
    {"Keypad +", "NumpadAdd"},
    {"Keypad *", "NumpadMultiply"},
    {"Keypad /", "NumpadDivide"},
    {"Keypad .", "NumpadDecimal"},
    {"Keypad 0", "Numpad0"},
    {"Keypad 1", "Numpad1"},
    {"Keypad 2", "Numpad2"},
    {"Keypad 3", "Numpad3"},
    {"Keypad 4", "Numpad4"},
    {"Keypad 5", "Numpad5"},
    {"Keypad 6", "Numpad6"},
    {"Keypad 7", "Numpad7"},
    {"Keypad 8", "Numpad8"},
    {"Keypad 9", "Numpad9"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
    {"F11", "F11"},
    {"F12", "F12"},
    {"Left Shift", "ShiftLeft"},
    {"Right Shift", "ShiftRight"},
    {"Left Ctrl", "ControlLeft"},
    {"Right Ctrl", "ControlRight"},
    {"Left Alt", "AltLeft"},
    {"Right Alt", "AltRight"},
    {"CapsLock", "CapsLock"},
};

// Button names of the key map by their place in the standard gamepad layout.
constexpr const char* kPadButtonNames[kPadButtons] = {
    "a",     "b",         "x",          "y",    "leftshoulder", "rightshoulder", "",        "",      "back",
    "start", "leftstick", "rightstick", "dpup", "dpdown",       "dpleft",        "dpright", "guide",
};

// Letters are their lower-case character; named keys and pad buttons have
// numbers above every character.
constexpr HostInput kNamedKey = 0x40000000u;
// A separate high bit keeps buttons apart from named keys with the same index: "start", at index
// 9, is 0x80000009.
constexpr HostInput kPadButton = 0x80000000u;

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes exactly one byte, so "Shift" or a UTF-8 "é" gives nothing; "Z" and "z" both give 0x7A. The
// cast is needed because isalpha is undefined for negative values.
std::optional<HostInput> letter(std::string_view text) {
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    return HostInput(std::tolower(static_cast<unsigned char>(text[0])));
}

}  // namespace

HostResolver dom_host_resolver() {
    return [](std::string_view name) -> std::optional<ResolvedHost> {
        // The prefix must match in case, though the button name after it need not. A name with the
        // prefix never falls through to the keys.
        if (name.substr(0, kPadButtonPrefix.size()) == kPadButtonPrefix) {
            const std::string_view button = name.substr(kPadButtonPrefix.size());
            // The first-character test passes over a button without a name, which the bare prefix
            // would otherwise match.
            for (int i = 0; i < kPadButtons; ++i)
                if (*kPadButtonNames[i] && same_ignoring_case(button, kPadButtonNames[i]))
                    return ResolvedHost{pad_button_input(i), true};
            return std::nullopt;
        }
        if (const auto l = letter(name)) return ResolvedHost{*l, false};
        for (size_t i = 0; i < std::size(kNamedKeys); ++i)
            if (same_ignoring_case(name, kNamedKeys[i].name)) return ResolvedHost{kNamedKey | HostInput(i), false};
        return std::nullopt;
    };
}

std::optional<HostInput> dom_key_input(std::string_view code, std::string_view key) {
    // With code "KeyQ" and key "a", as on a French layout, the result is 'a'. A Cyrillic key text
    // is two bytes, so letter() refuses it and the code's last character decides.
    if (code.rfind("Key", 0) == 0) {
        if (const auto l = letter(key)) return l;  // the layout's letter
        return letter(code.substr(3));             // a layout without letters there: the key's place
    }
    // Codes are compared exactly, unlike the key map's names, as the browser's spelling is fixed.
    for (size_t i = 0; i < std::size(kNamedKeys); ++i)
        if (code == kNamedKeys[i].code) return kNamedKey | HostInput(i);
    return std::nullopt;
}

HostInput pad_button_input(int index) { return kPadButton | HostInput(index); }
