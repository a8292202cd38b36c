#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/machine.h"

// A screenshot asked for on the command line: the screen composed at `tick`.
struct ShotRequest {
    uint64_t tick = 0;
    std::string path;
};

// The options of the host (one word each, starting with "--", and "-h").
// Everything else on the command line belongs to the game.
struct HostOptions {
    // Volume 0-100, the gain on the board's line level in percent. 80 is
    // 2 dB under it: the title tune then averages about -20 dBFS, as loud
    // as other programs' sound, and peaks near -7 dBFS.
    static constexpr int kDefaultVolume = 80;
    bool headless = false;
    std::string keys_path;
    std::optional<uint64_t> max_ticks;
    std::vector<ShotRequest> shots;
    std::string trace_path;
    uint32_t memory_kb = 512;
    uint32_t ems_kb = 0;
    pc98::JoystickHardware joystick = pc98::JoystickHardware::Fm;
    int scale = 0;  // 0: the largest that fits the screen
    bool fullscreen = false;
    // How the picture is enlarged: by a whole scale (black bars round it) or
    // fitting the window (the sharp scaler); unset, fullscreen fits where
    // the whole scale would leave more than a quarter of the screen black.
    enum class ScaleMode { Default, Integer, Fit };
    ScaleMode scale_mode = ScaleMode::Default;
    bool aspect_4_3 = false;
    bool pause_on_focus_loss = true;
    std::string keys_config_path;  // empty: the user's own key map
    std::string wav_path;          // the whole run's sound as a WAV file
    bool mute = false;
    int volume = kDefaultVolume;
    bool help = false;
    bool version = false;
};

struct CommandLine {
    HostOptions host;
    std::vector<std::string> game_words;  // the game's own arguments, in order
};

struct HostOptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits the arguments after the program name into host options and the
// game's words. Throws HostOptionError for an unknown or malformed option.
CommandLine parse_command_line(const std::vector<std::string>& words);

// What the host tells about the game's words that the game takes otherwise
// than written or ignores: one line each, for standard error.
std::vector<std::string> game_word_notes(const std::vector<std::string>& game_words);

// The text of --help.
std::string host_options_help(const std::string& program);
