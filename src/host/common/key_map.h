#pragma once
// The player's key map: which host key or controller button stands for which
// PC-98 key or joystick line. A plain-text file, one binding a line:
//
//     HOST = TARGET     # a comment
//
// HOST is a key as the window system names it ("Z", "Left", "Keypad 8",
// "Left Shift") or "Pad:" and a controller button ("Pad:a", "Pad:start",
// "Pad:dpup"); TARGET is a PC-98 key name (ESC, Z, UP, KP8, SHIFT, …), for a
// controller button also a line of its stick (STICK-UP, STICK-DOWN,
// STICK-LEFT, STICK-RIGHT, TRIGGER-1, TRIGGER-2), or NONE. Each line replaces
// the default binding of its host key; a bad line is reported with its number
// and the default stays.
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyTarget {
    enum class Kind : uint8_t { None, Key, StickLine };
    Kind kind = Kind::None;
    uint8_t code = 0;  // the scan code, or the stick line's bit
    bool operator==(const KeyTarget& o) const { return kind == o.kind && code == o.code; }
};

// Joystick lines as the PC-98 sticks carry them.
namespace stick_lines {
constexpr uint8_t UP = 0x01, DOWN = 0x02, LEFT = 0x04, RIGHT = 0x08;
constexpr uint8_t TRIGGER_1 = 0x10, TRIGGER_2 = 0x20;
}  // namespace stick_lines

// A host key or controller button as the window knows it; the window's
// resolver gives it for a name, or nothing for a name it does not know.
using HostInput = uint32_t;
// What a controller button's host name starts with ("Pad:a").
inline constexpr std::string_view kPadButtonPrefix = "Pad:";
struct ResolvedHost {
    HostInput input;
    bool is_pad_button;
};
using HostResolver = std::function<std::optional<ResolvedHost>(std::string_view name)>;

struct KeyBinding {
    HostInput input;
    KeyTarget target;
};

// A host name and a target name, as a key map line has them; the built-in
// map is a table of these (key_map_defaults.h).
struct DefaultBinding {
    const char* host;
    const char* target;
};

// The text of a fresh key map file: how to write it, then the defaults.
std::string default_key_map_text();

// The defaults, each replaced by the file's good line for the same host
// input. Each bad line adds "line N: what is wrong" to `problems`.
std::vector<KeyBinding> read_key_map(std::istream& in, const HostResolver& resolve, std::vector<std::string>& problems);

// keys.conf in the game's config folder (user_folder.h):
// $XDG_CONFIG_HOME/zoltrax/keys.conf or ~/.config/zoltrax/keys.conf; empty
// when no home folder is known.
std::string default_key_map_path(const char* xdg_config_home, const char* home);
// The same for this process's environment.
std::string user_key_map_path();

// The key map of `path`. A missing file is written with the defaults when
// `create` is set (the user's own map on first start), else reported. Every
// message (bad lines, files that cannot be read or made) goes to `messages`.
std::vector<KeyBinding> load_key_map(const std::string& path, bool create, const HostResolver& resolve,
                                     std::vector<std::string>& messages);
