/*
 * Translates between key names, PC-98 scan codes and the bytes of the DOS keyboard buffer. Names
 * and codes share one table that is searched in both directions, so a name got from a code can be
 * read back. Characters come from a second table indexed by scan code, with the cursor keys
 * handled apart. All of it is constant data, so the functions keep no state and may be called in
 * any order.
 */
#include "host/common/key_codes.h"

#include <array>
#include <cctype>
#include <string>

namespace key_codes {

namespace {

// One key: its name in capitals, as from_name compares it, and its scan code.
struct Named {
    const char* name;
    uint8_t scan;
};

// Letters and digits follow the PC-98 keyboard's rows.
constexpr Named kNames[] = {
    {"ESC", ESC},    {"1", 0x01},      {"2", 0x02},         {"3", 0x03},        {"4", 0x04},        {"5", 0x05},
    {"6", 0x06},     {"7", 0x07},      {"8", 0x08},         {"9", 0x09},        {"0", 0x0A},        {"MINUS", 0x0B},
    {"CARET", 0x0C}, {"YEN", 0x0D},    {"BS", 0x0E},        {"TAB", 0x0F},      {"Q", Q},           {"W", 0x11},
    {"E", 0x12},     {"R", 0x13},      {"T", 0x14},         {"Y", 0x15},        {"U", 0x16},        {"I", 0x17},
    {"O", 0x18},     {"P", 0x19},      {"AT", 0x1A},        {"LBRACKET", 0x1B}, {"RETURN", RETURN}, {"A", A},
    {"S", 0x1E},     {"D", 0x1F},      {"F", 0x20},         {"G", 0x21},        {"H", 0x22},        {"J", 0x23},
    {"K", 0x24},     {"L", 0x25},      {"SEMICOLON", 0x26}, {"COLON", 0x27},    {"RBRACKET", 0x28}, {"Z", Z},
    {"X", X},        {"C", 0x2B},      {"V", 0x2C},         {"B", 0x2D},        {"N", 0x2E},        {"M", 0x2F},
    {"COMMA", 0x30}, {"PERIOD", 0x31}, {"SLASH", 0x32},     {"SPACE", SPACE},   {"ROLLUP", 0x36},   {"ROLLDOWN", 0x37},
    {"INS", 0x38},   {"DEL", 0x39},    {"UP", UP},          {"LEFT", LEFT},     {"RIGHT", RIGHT},   {"DOWN", DOWN},
    {"HOME", 0x3E},  {"KP-", 0x40},    {"KP/", 0x41},       {"KP7", 0x42},      {"KP8", 0x43},      {"KP9", 0x44},
    {"KP*", 0x45},   {"KP4", 0x46},    {"KP5", 0x47},       {"KP6", 0x48},      {"KP+", 0x49},      {"KP1", 0x4A},
    {"KP2", 0x4B},   {"KP3", 0x4C},    {"KP0", 0x4E},       {"KP.", 0x50},      {"F1", 0x62},       {"F2", 0x63},
    {"F3", 0x64},    {"F4", 0x65},     {"F5", 0x66},        {"F6", 0x67},       {"F7", 0x68},       {"F8", 0x69},
    {"F9", 0x6A},    {"F10", 0x6B},    {"SHIFT", SHIFT},    {"CAPS", 0x71},     {"GRPH", 0x73},     {"CTRL", 0x74},
};

// Unshifted characters of the scan codes 00h-34h; 0 where the key gives none.
constexpr char kPlain[0x35] = {
    0x1B, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',  '-', '^', '\\', 0x08, 0x09, 'q', 'w',
    'e',  'r', 't', 'y', 'u', 'i', 'o', 'p', '@', '[', 0x0D, 'a', 's', 'd',  'f',  'g',  'h', 'j',
    'k',  'l', ';', ':', ']', 'z', 'x', 'c', 'v', 'b', 'n',  'm', ',', '.',  '/',  0,    ' ',
};

}  // namespace

// ESC has scan code 0, so a caller must test whether the optional holds a value, not whether the
// code is nonzero.
std::optional<uint8_t> from_name(std::string_view name) {
    std::string upper(name);
    // toupper is undefined for negative values other than EOF, and a plain char may be negative;
    // hence the cast.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Named& n : kNames)
        if (upper == n.name) return n.scan;
    return std::nullopt;
}

// The view points into a string literal of the table, so it stays valid for the whole run.
std::string_view name_of(uint8_t scan) {
    for (const Named& n : kNames)
        if (n.scan == scan) return n.name;
    return {};
}

// Shift affects letters only: with it 'a' becomes 'A', but '1' stays '1'.
std::optional<uint8_t> dos_char(uint8_t scan, bool shifted) {
    // The cursor codes, 3Ah to 3Dh, lie past the end of kPlain and need their own cases.
    switch (scan) {
    case UP: return 0x0B;  // the PC-98 console's cursor keys
    case DOWN: return 0x0A;
    case LEFT: return 0x08;
    case RIGHT: return 0x0C;
    default: break;
    }
    // The bound is tested before the table is read; codes from 35h up, such as the function keys,
    // give no character.
    if (scan >= sizeof kPlain || kPlain[scan] == 0) return std::nullopt;
    char c = kPlain[scan];
    if (shifted && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return uint8_t(c);
}

}  // namespace key_codes
