#pragma once
// The page's host keys and game controller buttons, named as the key map
// names them (the window's names: "Z", "Left", "Keypad 8", "Pad:a").
// Letters are keys by the character the keyboard's layout gives them;
// every other key is a key by its place (KeyboardEvent.code). Controller
// buttons are the buttons of the browser's standard gamepad layout.
#include <optional>
#include <string_view>

#include "host/common/key_map.h"

// The key map's resolver for the page.
HostResolver dom_host_resolver();

// The host input of a key event: its `code` and `key` as the browser gives
// them; nothing for a key the page has no name for.
std::optional<HostInput> dom_key_input(std::string_view code, std::string_view key);

// The host input of button `index` of a standard gamepad.
HostInput pad_button_input(int index);

// Buttons of a standard gamepad.
inline constexpr int kPadButtons = 17;
