/*
 * Builds the list that binds host keys and controller buttons to PC-98 keys or joystick lines. The
 * built-in bindings are parsed first, through the same line parser as the file's, and the file's
 * lines then replace or add to them. A bad line becomes a message and does not stop the reading.
 * The loader bounds what it reads, writes a default file where none exists and the caller allows
 * it, and falls back to the built-in bindings when there is no text to use.
 */
#include "host/common/key_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/common/key_codes.h"
#include "host/common/key_map_defaults.h"
#include "host/common/user_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNone = "NONE";
constexpr const char* kKeyMapFile = "keys.conf";
// A key map is a few hundred bytes; these bound what a file that is no key
// map can cost: its size read, a line's length, the bad lines said.
constexpr size_t kKeyMapMaxBytes = 64 * 1024;
constexpr size_t kLineMaxBytes = 4096;
constexpr size_t kProblemsShown = 20;

struct NamedLine {
    const char* name;
    uint8_t line;
};
constexpr NamedLine kStickLines[] = {
    {"STICK-UP", stick_lines::UP},       {"STICK-DOWN", stick_lines::DOWN},     {"STICK-LEFT", stick_lines::LEFT},
    {"STICK-RIGHT", stick_lines::RIGHT}, {"TRIGGER-1", stick_lines::TRIGGER_1}, {"TRIGGER-2", stick_lines::TRIGGER_2},
};

// Every line is blank or starts with '#', so a generated file reads back without complaints from
// this part.
constexpr const char* kHeader =
    "# ZOLTRAX key map: which host key or controller button stands for which\n"
    "# PC-98 key. One binding a line, HOST = TARGET; '#' at the start of a line\n"
    "# or after a blank begins a comment.\n"
    "#\n"
    "# HOST is a key by the name the window system gives it (Z, Left, Return,\n"
    "# Keypad 8, Left Shift, ...) or Pad: and a controller button (Pad:a, Pad:b,\n"
    "# Pad:x, Pad:y, Pad:start, Pad:back, Pad:leftshoulder, Pad:dpup, ...).\n"
    "# TARGET is a PC-98 key (ESC, RETURN, SPACE, UP, DOWN, LEFT, RIGHT, SHIFT,\n"
    "# CTRL, GRPH, A-Z, 0-9, KP0-KP9, F1-F10, ...), NONE for no key, or, for a\n"
    "# controller button, a line of its joystick: STICK-UP, STICK-DOWN,\n"
    "# STICK-LEFT, STICK-RIGHT, TRIGGER-1, TRIGGER-2. A controller's left stick\n"
    "# always moves its joystick's directions.\n"
    "#\n"
    "# Each line replaces the built-in binding of its host key; keys not named\n"
    "# here keep theirs. A bad line is reported when the game starts, and the\n"
    "# built-in binding stays. F11, Alt+Return and F12 belong to the window.\n"
    "#\n"
    "# The game reads: the arrow keys (or H J K L, or the keypad) to steer and\n"
    "# move the cursor, Z or SPACE to accelerate and confirm, X or RETURN to\n"
    "# brake and cancel, ESC to pause, Q to quit from the pause, SHIFT with ESC\n"
    "# to end the program.\n"
    "\n";

// '\r' counts as a blank, so a file with CRLF line ends reads like any other.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// A '#' right after another character is part of the text: "A#B = Z" is kept whole, "A = Z #b" is
// cut after the blank.
std::string without_comment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Text from the file as a complaint shows it: control bytes as \xHH, so that
// no byte of the file reaches the player's terminal as a command.
std::string shown(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        // Without the cast, bytes from 80h up could be negative and count as control bytes; as it
        // is, they pass unchanged, which keeps UTF-8 names legible.
        const auto b = uint8_t(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The target a name stands for, or a complaint.
std::optional<KeyTarget> parse_target(const std::string& name, bool pad_button, std::string& complaint) {
    // The capitals serve the comparisons with NONE and the joystick lines; from_name folds case
    // itself, and complaints quote the name as it was typed.
    const std::string u = upper(name);
    if (u == kNone) return KeyTarget{};
    for (const NamedLine& l : kStickLines) {
        if (u != l.name) continue;
        if (pad_button) return KeyTarget{KeyTarget::Kind::StickLine, l.line};
        complaint = "joystick lines such as " + shown(name) + " are for controller buttons only";
        return std::nullopt;
    }
    if (const auto scan = key_codes::from_name(name)) return KeyTarget{KeyTarget::Kind::Key, *scan};
    complaint = "unknown PC-98 key '" + shown(name) + "'";
    return std::nullopt;
}

// Keeps one entry for each input: a later binding changes the target in place, so the last line
// for a key wins.
void bind(std::vector<KeyBinding>& map, const KeyBinding& b) {
    auto it = std::find_if(map.begin(), map.end(), [&](const KeyBinding& k) { return k.input == b.input; });
    if (it != map.end())
        it->target = b.target;
    else
        map.push_back(b);
}

// One line's binding, or a complaint; nothing at all for a blank line.
std::optional<KeyBinding> parse_line(const std::string& raw, const HostResolver& resolve, std::string& complaint) {
    const std::string line = trimmed(without_comment(raw));
    // No binding and an untouched `complaint` is the sign for a blank or comment line;
    // read_key_map relies on it to tell such a line from a bad one.
    if (line.empty()) return std::nullopt;
    // The last '=' splits, so the '=' key itself can be bound ("= = ESC").
    const auto eq = line.rfind('=');
    // A line without '=' leaves both parts empty and so falls into the same complaint as "= Z" or
    // "Z =". For "= = ESC" the split is at the second '=', giving the host "=" and the target
    // "ESC".
    const std::string host = eq == std::string::npos ? std::string() : trimmed(std::string_view(line).substr(0, eq));
    const std::string target = eq == std::string::npos ? std::string() : trimmed(std::string_view(line).substr(eq + 1));
    if (host.empty() || target.empty()) {
        complaint = "expected HOST = TARGET, got '" + shown(line) + "'";
        return std::nullopt;
    }
    const auto input = resolve(host);
    if (!input) {
        complaint = "unknown host key or controller button '" + shown(host) + "'";
        return std::nullopt;
    }
    // The resolver's answer decides whether joystick lines are allowed, so the host has to be
    // resolved before the target is parsed.
    const auto t = parse_target(target, input->is_pad_button, complaint);
    if (!t) return std::nullopt;
    return KeyBinding{input->input, *t};
}

}  // namespace

std::string default_key_map_text() {
    std::string text = kHeader;
    bool pad_seen = false;
    for (const DefaultBinding& b : kDefaultBindings) {
        const std::string host = b.host;
        // The heading goes in once, before the first controller binding; it heads them all only
        // while kDefaultBindings lists them together after the keys.
        if (!pad_seen && host.rfind(kPadButtonPrefix, 0) == 0) {
            text += "\n# A game controller (Start pauses, Back quits from the pause).\n";
            pad_seen = true;
        }
        std::string line = host;
        // Pads the host name to 14 columns to align the '=' signs; max() keeps resize from cutting
        // a longer name.
        line.resize(std::max<size_t>(line.size(), 14), ' ');
        text += line + " = " + b.target + "\n";
    }
    return text;
}

// The result holds the built-in bindings even for an empty stream, which is how load_key_map gets
// them when it has no file text.
std::vector<KeyBinding> read_key_map(std::istream& in, const HostResolver& resolve,
                                     std::vector<std::string>& problems) {
    std::vector<KeyBinding> map;
    for (const DefaultBinding& d : kDefaultBindings) {
        // A built-in binding whose host name the resolver does not know is left out without a
        // message; the player did not write it.
        std::string unused;
        if (const auto b = parse_line(std::string(d.host) + " = " + d.target, resolve, unused)) bind(map, *b);
    }
    std::string raw;
    size_t bad = 0;
    for (int number = 1; std::getline(in, raw); ++number) {
        std::string complaint;
        // Tested before parsing, so a huge line is neither searched nor quoted in a message.
        if (raw.size() > kLineMaxBytes) {
            complaint = "longer than " + std::to_string(kLineMaxBytes) + " bytes";
        } else if (const auto b = parse_line(raw, resolve, complaint)) {
            bind(map, *b);
            continue;
        }
        if (complaint.empty()) continue;
        // Every bad line is counted but only the first 20 are described: 25 of them give 20
        // messages and a last one saying that 5 more are not shown.
        if (++bad <= kProblemsShown)
            problems.push_back("line " + std::to_string(number) + ": " + complaint + "; the built-in binding stays");
    }
    if (bad > kProblemsShown)
        problems.push_back(std::to_string(bad - kProblemsShown) +
                           " more bad lines, not shown; their built-in bindings stay");
    return map;
}

// An empty result means that user_folder found no folder to put the file in.
std::string default_key_map_path(const char* xdg_config_home, const char* home) {
    const fs::path folder = user_folder(xdg_config_home, home, kConfigHomeDefault);
    return folder.empty() ? std::string() : (folder / kKeyMapFile).string();
}

std::string user_key_map_path() { return default_key_map_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

namespace {

// The key map file's text, read without waiting on a pipe or device and no
// further than a key map can be long; nothing, with `why` set, when the
// file cannot be or is not one.
std::optional<std::string> key_map_text(const std::string& path, std::string& why) {
    // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of waiting; the
    // file's type can then be checked on the descriptor itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file leaves `why` empty, and load_key_map takes that as leave to create one;
        // any other failure carries its reason.
        why = errno == ENOENT ? "" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (uint64_t(st.st_size) > kKeyMapMaxBytes) {
        why = "it is larger than " + std::to_string(kKeyMapMaxBytes / 1024) + " KB";
    } else {
        // Room for one byte more than the limit: a file that grew after fstat fills it and is
        // caught by the check below the loop.
        text.resize(kKeyMapMaxBytes + 1);
        size_t got = 0;
        for (ssize_t n; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) != 0;
             got += size_t(n)) {
            if (n < 0) {
                if (errno == EINTR) continue;
                why = std::strerror(errno);
                break;
            }
        }
        if (got > kKeyMapMaxBytes) why = "it is larger than " + std::to_string(kKeyMapMaxBytes / 1024) + " KB";
        // Cut the buffer to what was read, or the text would end in zero bytes.
        text.resize(got);
    }
    ::close(fd);
    if (!why.empty()) return std::nullopt;
    return text;
}

}  // namespace

// Three ways out, each with a usable map: a file that cannot be read gives a message and the
// built-in bindings, a missing one the same bindings after perhaps being created, and a readable
// one its own lines over them.
std::vector<KeyBinding> load_key_map(const std::string& path, bool create, const HostResolver& resolve,
                                     std::vector<std::string>& messages) {
    std::string why;
    const std::optional<std::string> text = key_map_text(path, why);
    if (!text && !why.empty()) {
        messages.push_back("cannot read the key map " + path + " (" + why + "); the built-in keys are used");
        std::istringstream none;
        return read_key_map(none, resolve, messages);
    }
    std::istringstream file(text.value_or(std::string()));
    if (!text) {
        std::error_code ec;
        // With `create` false a missing file is reported. The check for existence keeps a file
        // that has appeared since the attempt to open it from being overwritten.
        if (!create || fs::exists(path, ec)) {
            messages.push_back("cannot read the key map " + path + "; the built-in keys are used");
        } else {
            // The error code is not looked at: if the folder could not be made, opening the file
            // below fails and is reported there.
            fs::create_directories(fs::path(path).parent_path(), ec);
            std::ofstream out(path);
            out << default_key_map_text();
            // Closing flushes the text, so a write that fails only then, on a full disk for
            // instance, still shows in the test that follows.
            out.close();
            if (!out) messages.push_back("cannot write the key map " + path + "; the built-in keys are used");
        }
        std::istringstream none;
        return read_key_map(none, resolve, messages);
    }
    std::vector<std::string> problems;
    std::vector<KeyBinding> map = read_key_map(file, resolve, problems);
    // The messages from read_key_map carry only line numbers; the path is put in front here.
    for (const std::string& p : problems) messages.push_back(path + ": " + p);
    return map;
}
