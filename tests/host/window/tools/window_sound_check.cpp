// The window's sound through SDL's disk audio driver, on the machine's real
// time: a tone the FM board plays must reach the device file at its pitch
// and at the volume asked for, without gaps, also across a stall of the
// machine's thread as a loaded host makes; End mutes it. Exit 0 when so.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_machine.h"
#include "host/monitor/harness.h"
#include "machine/board_output.h"
#include "machine/fm_board.h"
#include "machine/machine.h"
#include "machine/ssg.h"
#include "window_check.h"

namespace {

WindowCheck check("window_sound_check");
// How long the machine's thread stands still once, in the tone's middle.
constexpr int kStallMs = 55;

void ssg_write(pc98::Machine& m, uint8_t reg, uint8_t value) {
    m.out(pc98::FmBoard::kAddressPort, reg);
    m.out(pc98::FmBoard::kDataPort, value);
}

void press_end() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_END;
    SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_sound_check DEVICE_FILE\n");
        return 2;
    }
    const std::string device_file = argv[1];
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
    HostOptions options;
    options.volume = 50;
    Harness harness(options);
    pc98::DosMachineConfig config;
    config.real_time = true;
    pc98::DosMachine machine(config);
    {
        const auto window = check.open_window(machine, harness, options);
        if (!window) return 1;
        // Channel A: TP 100, 624 Hz, at full level, for two seconds; then muted for one.
        ssg_write(machine, 0x00, 100);
        ssg_write(machine, 0x01, 0);
        ssg_write(machine, 0x08, 0x0F);
        ssg_write(machine, 0x07, 0xBE);
        run_ticks(machine, 56);
        // A loaded host keeps the machine's thread from running for a while
        // (other programs', or the display's, turn): the queue must outlast it.
        std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));
        run_ticks(machine, 57);
        press_end();
        run_ticks(machine, 57);
        machine.set_host(nullptr);
    }
    std::ifstream in(device_file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(device_file.c_str());
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    const auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    const auto last = std::find_if(s.rbegin(), s.rend(), [](int16_t v) { return v != 0; });
    check.expect(first != s.end(), "no sound reached the device");
    if (first == s.end()) return 1;
    const size_t a = size_t(first - s.begin()), b = s.size() - size_t(last - s.rbegin());
    // Pitch, level and gaps over the tone's middle part.
    const size_t from = a + 4800, to = b - 4800;
    // On the line a channel's square wave swings its level about the middle,
    // times the line amplifier's gain; volume 50 halves it. The band-limited
    // edges overshoot by a few per cent.
    const int full = int(0.5 * pc98::Ssg::kChannelFull / 2 * pc98::BoardOutput::kLineGain);
    const int top = *std::max_element(s.begin() + long(from), s.begin() + long(to));
    check.expect(top >= full * 98 / 100 && top <= full * 112 / 100,
                 "the tone peaks at " + std::to_string(top) + ", not at half the board's line level");
    int edges = 0;
    size_t zeros = 0, longest = 0;
    for (size_t i = from; i < to; ++i) {
        edges += s[i - 1] < full / 2 && s[i] >= full / 2;
        zeros = s[i] == 0 ? zeros + 1 : 0;
        longest = std::max(longest, zeros);
    }
    const double hz = edges * 48000.0 / double(to - from);
    // The machine's clock is the audio clock: a device running up to 2% off
    // real time (the disk driver sleeps in whole milliseconds) is followed.
    check.expect(hz > 624 * 0.97 && hz < 624 * 1.03, "the tone plays at " + std::to_string(hz) + " Hz, not 624");
    // The square wave rests at 0 for half of each period (38 samples). Where
    // the window leaves out what its queue cannot hold (a burst after the
    // machine was late), two such halves can meet; silence put in is longer
    // than a whole period, at the slowest correction.
    const size_t period = size_t(48000 / (624 * 0.97)) + 1;
    check.expect(longest <= period, "a gap of " + std::to_string(longest) + " silent samples in the tone");
    check.expect(to - from > 48000, "under a second of tone reached the device");
    // Muted for the last second: silence at the end of the file.
    check.expect(s.size() - b > 24000, "the sound went on after End");
    std::fprintf(stderr, "window_sound_check: %zu samples, tone %zu, %.1f Hz, longest gap %zu\n", s.size(), b - a, hz,
                 longest);
    return check.finish("the tone reached the device");
}
