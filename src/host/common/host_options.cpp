/*
 * Turns the program's arguments into a CommandLine in one pass. Each word starting with "--" is
 * split into name and value, looked up in a constexpr table of rules and handed to that rule's
 * setter, which parses the value and writes the matching HostOptions field. Bad input leaves by
 * HostOptionError, so a caller gets a complete CommandLine or none. Words that are not host
 * options are kept in order for the game; a separate function only words notes about them and
 * changes nothing. The help text is written by hand beside the table, so a new rule needs its line
 * there too.
 */
#include "host/common/host_options.h"

#include <charconv>
#include <string_view>

namespace {

// Conventional memory left for the arena once the system areas are set
// aside; expanded memory as a LIM board of its day could hold.
constexpr uint64_t kMaxMemoryKb = 600;
constexpr uint64_t kMaxEmsKb = 32768;
// The "scale" rule accepts 1 to this, so 0 cannot be typed: in HostOptions it means that no scale
// was asked for.
constexpr uint64_t kMaxScale = 8;
constexpr uint64_t kMaxVolume = 100;
// The one word without "--" that the host takes: the usual short form of --help.
constexpr std::string_view kShortHelp = "-h";

// Reads the whole of `text` as a decimal number and checks it against `low` and `high`, both
// inclusive. Callers that cast the result to a narrower type rely on `high` to make the cast
// lossless.
uint64_t parse_number(const std::string& option, const std::string& text, uint64_t low, uint64_t high) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign and no leading blank for an unsigned type, so "-5" and " 5" fail
    // here. A number past 64 bits sets `ec` too and gets the same message as a word that is no
    // number.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character that is no digit: for "64k" it yields 64
    // with `ptr` at the 'k', and only the comparison with `end` rejects it.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw HostOptionError("--" + option + ": '" + text + "' is not a number");
    if (value < low || value > high)
        throw HostOptionError("--" + option + ": " + text + " is outside " + std::to_string(low) + "-" +
                              std::to_string(high));
    return value;
}

// Splits TICK:FILE at the first colon, so the file name may hold colons itself: "120:a:b.png"
// gives tick 120 and path "a:b.png".
ShotRequest parse_shot(const std::string& text) {
    const auto colon = text.find(':');
    // A colon in last place means an empty file name and is refused here. An empty tick, as in
    // ":a.png", passes this test and fails in parse_number.
    if (colon == std::string::npos || colon + 1 >= text.size())
        throw HostOptionError("--shot: expected TICK:FILE, got '" + text + "'");
    return ShotRequest{parse_number("shot", text.substr(0, colon), 0, UINT64_MAX), text.substr(colon + 1)};
}

// The match is exact and case-sensitive; "none" is a choice of its own, since leaving the option
// out gives the Fm default.
pc98::JoystickHardware parse_joystick(const std::string& text) {
    if (text == "fm") return pc98::JoystickHardware::Fm;
    if (text == "board") return pc98::JoystickHardware::Board;
    if (text == "none") return pc98::JoystickHardware::None;
    throw HostOptionError("--joystick: expected fm, board or none, got '" + text + "'");
}

// ScaleMode::Default has no word here: it holds only as long as the option is not given.
HostOptions::ScaleMode parse_scale_mode(const std::string& text) {
    if (text == "integer") return HostOptions::ScaleMode::Integer;
    if (text == "fit") return HostOptions::ScaleMode::Fit;
    throw HostOptionError("--scale-mode: expected integer or fit, got '" + text + "'");
}

// True asks for 4:3, false for square pixels. "square" is a second word for 16:10 that the error
// message does not list.
bool parse_aspect_4_3(const std::string& text) {
    if (text == "4:3") return true;
    if (text == "16:10" || text == "square") return false;
    throw HostOptionError("--aspect: expected 4:3 or 16:10, got '" + text + "'");
}

// An option's value as written, with its option's name for the messages.
struct OptionValue {
    // Both members refer to strings local to apply_option, so an OptionValue is good only during
    // the setter's call; a setter has to copy what it keeps.
    const std::string& name;
    const std::string& text;
    uint64_t number(uint64_t low, uint64_t high) const { return parse_number(name, text, low, high); }
};

// A host option: its name, whether it takes a value ("--name=value") or
// none ("--name"), and what it sets.
enum class Takes : bool { Nothing, Value };
// `apply` is a plain function pointer, which lets the table be constexpr but means that its
// lambdas cannot capture anything.
struct OptionRule {
    const char* name;
    Takes takes;
    void (*apply)(HostOptions& o, const OptionValue& v);
};

// The lookup takes the first rule whose name matches, so names must be unique; otherwise the order
// is free. An option given twice overwrites its earlier value, except "shot", which adds to a
// list. The upper bounds passed to number() keep the casts to int and uint32_t from losing bits.
constexpr OptionRule kOptionRules[] = {
    {"headless", Takes::Nothing, [](HostOptions& o, const OptionValue&) { o.headless = true; }},
    {"keys", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.keys_path = v.text; }},
    {"max-ticks", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.max_ticks = v.number(0, UINT64_MAX); }},
    {"shot", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.shots.push_back(parse_shot(v.text)); }},
    {"trace", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.trace_path = v.text; }},
    {"memory", Takes::Value,
     [](HostOptions& o, const OptionValue& v) { o.memory_kb = uint32_t(v.number(64, kMaxMemoryKb)); }},
    {"ems", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.ems_kb = uint32_t(v.number(0, kMaxEmsKb)); }},
    {"joystick", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.joystick = parse_joystick(v.text); }},
    {"scale", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.scale = int(v.number(1, kMaxScale)); }},
    {"keys-config", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.keys_config_path = v.text; }},
    {"no-pause-on-focus-loss", Takes::Nothing,
     [](HostOptions& o, const OptionValue&) { o.pause_on_focus_loss = false; }},
    {"fullscreen", Takes::Nothing, [](HostOptions& o, const OptionValue&) { o.fullscreen = true; }},
    {"scale-mode", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.scale_mode = parse_scale_mode(v.text); }},
    {"aspect", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.aspect_4_3 = parse_aspect_4_3(v.text); }},
    {"wav", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.wav_path = v.text; }},
    {"mute", Takes::Nothing, [](HostOptions& o, const OptionValue&) { o.mute = true; }},
    {"volume", Takes::Value, [](HostOptions& o, const OptionValue& v) { o.volume = int(v.number(0, kMaxVolume)); }},
    {"help", Takes::Nothing, [](HostOptions& o, const OptionValue&) { o.help = true; }},
    {"version", Takes::Nothing, [](HostOptions& o, const OptionValue&) { o.version = true; }},
};

// A host option is a word of at least three characters starting with "--".
bool is_host_option(const std::string& word) { return word.size() >= 3 && word[0] == '-' && word[1] == '-'; }

// Sets what the option `word` says; throws HostOptionError for an unknown
// option, or a value missing or one too many.
void apply_option(HostOptions& o, const std::string& word) {
    // The first '=' splits, so a value may contain more of them: "--wav=a=b.wav" gives the name
    // "wav" and the value "a=b.wav".
    const auto eq = word.find('=');
    const bool has_value = eq != std::string::npos;
    // The count leaves out the two dashes: in "--ems=64" the '=' is at 5, so 3 characters from
    // position 2 give "ems". The word has at least three characters, as is_host_option made sure,
    // so position 2 exists.
    const std::string name = word.substr(2, has_value ? eq - 2 : std::string::npos);
    const std::string value = has_value ? word.substr(eq + 1) : std::string();
    for (const OptionRule& rule : kOptionRules) {
        if (name != rule.name) continue;
        // An empty value counts as missing, so "--keys" and "--keys=" give the same error.
        if (rule.takes == Takes::Value && value.empty())
            throw HostOptionError("--" + name + " needs a value: --" + name + "=...");
        // This tests for the '=' and not for an empty value, so "--mute=" is refused as well.
        if (rule.takes == Takes::Nothing && has_value) throw HostOptionError("--" + name + " takes no value");
        return rule.apply(o, OptionValue{name, value});
    }
    // Reached when no rule matched; "--=x", whose name is empty, ends here too.
    throw HostOptionError("unknown option '" + word + "' (see --help)");
}

}  // namespace

// A value must be in the same word as its option: "--keys FILE" throws for the missing value.
// Asking for help does not end the pass, so a bad option after "--help" still throws. Only the
// exact word "-h" is taken as help; "-hx" and a lone "--" go to the game.
CommandLine parse_command_line(const std::vector<std::string>& words) {
    CommandLine line;
    for (const std::string& word : words) {
        if (word == kShortHelp)
            line.host.help = true;
        else if (is_host_option(word))
            apply_option(line.host, word);
        else
            line.game_words.push_back(word);
    }
    return line;
}

// The tests run from the general to the particular, and each relies on those before it: w[0] is
// read only if the word is not empty, w[1] only if there are two characters, w[2] only if there
// are three. A word gets one note at most, and one in order, such as "-c2" or "/l", gets none.
std::vector<std::string> game_word_notes(const std::vector<std::string>& game_words) {
    // The game's options: "-" or "/", then one of these letters; "c" takes a
    // digit, and more than three cars are three.
    constexpr std::string_view kLetters = "rcdl";
    // A character, not a number, as it is compared with w[2] directly: for "-c7", '7' > '3' holds
    // and the note says it is taken as -c3. Only that one digit is looked at.
    constexpr char kMostCars = '3';
    std::vector<std::string> notes;
    for (const std::string& w : game_words) {
        const bool marked = !w.empty() && (w[0] == '-' || w[0] == '/');
        if (!marked)
            notes.push_back("'" + w + "' is no game option (they start with - or /) and is ignored");
        else if (w.size() < 2 || kLetters.find(w[1]) == std::string_view::npos)
            notes.push_back("unknown game option '" + w + "' is ignored (see --help)");
        else if (w[1] == 'c' && (w.size() < 3 || w[2] < '0' || w[2] > '9'))
            notes.push_back("game option '" + w + "' is ignored: -c takes a digit, -c0 to -c3");
        else if (w[1] == 'c' && w[2] > kMostCars)
            notes.push_back(std::string("game option '") + w + "' is taken as -c" + kMostCars + ": at most " +
                            kMostCars + " program-driven cars");
    }
    return notes;
}

// Only the default volume is filled in from HostOptions. The other defaults, such as 512 KB of
// memory and the fm joystick, are typed into the text and must be changed together with the
// fields.
std::string host_options_help(const std::string& program) {
    return "Usage: " + program +
           " [host options] [game options]\n"
           "\n"
           "Game options: -c<digit> opponents (0-3), -l skip the logos, -d input monitor,\n"
           "              -r swap the confirm and cancel buttons.\n"
           "\n"
           "Host options:\n"
           "  --headless          no window; virtual clock\n"
           "  --keys=FILE         input script: lines 'TICK KEY...' (keys held from TICK on)\n"
           "  --max-ticks=N       stop at retrace tick N (exit code 3)\n"
           "  --shot=TICK:FILE    save the screen of retrace tick TICK as PNG (repeatable)\n"
           "  --trace=FILE        write the race trace to FILE: one line per frame, with a checksum of the drawn page\n"
           "  --memory=KB         free conventional memory (default 512)\n"
           "  --ems=KB            expanded memory (default 0: no EMS manager)\n"
           "  --joystick=fm|board|none   joystick hardware (default fm)\n"
           "  --scale=N           window scale (default: the largest that fits the screen)\n"
           "  --scale-mode=integer|fit   enlarge by a whole scale, or fit the window sharply (default: fit in\n"
           "                      fullscreen where the whole scale leaves more than a quarter of the screen black)\n"
           "  --fullscreen        start in fullscreen (Alt+Enter or F11 toggles)\n"
           "  --aspect=4:3        show the screen at 4:3 instead of square pixels\n"
           "  --keys-config=FILE  key map to use instead of the user's own (below)\n"
           "  --no-pause-on-focus-loss   keep running when the window loses the focus\n"
           "  --wav=FILE          write the sound as a WAV file (48 kHz, 16-bit, mono)\n"
           "  --mute, --volume=N  window sound off (End toggles it), or at N of 100 (default " +
           std::to_string(HostOptions::kDefaultVolume) +
           ")\n"
           "  -h, --help          this text\n"
           "  --version           the version and the commit the program was built from\n"
           "\n"
           "In the window: F12 saves a screenshot, Alt+Enter or F11 toggles fullscreen;\n"
           "the game pauses while the window is in the background or minimised.\n";
}
