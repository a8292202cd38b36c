#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// PC-98 keyboard scan codes of the keys the harness and the window know.
namespace key_codes {

constexpr uint8_t ESC = 0x00;
constexpr uint8_t Q = 0x10;
constexpr uint8_t RETURN = 0x1C;
constexpr uint8_t A = 0x1D;
constexpr uint8_t Z = 0x29;
constexpr uint8_t X = 0x2A;
constexpr uint8_t SPACE = 0x34;
constexpr uint8_t UP = 0x3A;
constexpr uint8_t LEFT = 0x3B;
constexpr uint8_t RIGHT = 0x3C;
constexpr uint8_t DOWN = 0x3D;
constexpr uint8_t SHIFT = 0x70;

// The scan code of a key script name (ESC, UP, Z, KP7, 5, …), case-insensitive.
std::optional<uint8_t> from_name(std::string_view name);

// The name of a scan code, as from_name reads it; empty for a code without one.
std::string_view name_of(uint8_t scan);

// The byte a key puts into the DOS keyboard buffer when pressed, if any.
std::optional<uint8_t> dos_char(uint8_t scan, bool shifted);

}  // namespace key_codes
