// A key map that swaps two keys, shown through the PC-98 key table: with
// "Z = X" and "X = Z" in the file, the key Z pressed in the window (by
// xdotool, under a virtual X server) holds the PC-98 key X, and the other
// way round; the keys not named keep their binding. Exit 0 when they do.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_machine.h"
#include "host/common/key_codes.h"
#include "host/monitor/harness.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "window_check.h"

namespace {

WindowCheck check("window_keymap_check");

// Runs retraces (each pumps the window's events) until `done` or ten seconds.
template <typename Done>
bool run_until(pc98::Machine& m, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const int64_t next = m.tick() + 1;
        while (m.tick() < next) m.idle();
    }
    return true;
}

bool xdotool(const std::string& words) { return std::system(("xdotool " + words).c_str()) == 0; }

}  // namespace

int main() {
    const test_support::ScratchDir dir("keymap_check");
    const std::filesystem::path conf = dir / "keys.conf";
    std::ofstream(conf) << "# accelerate and brake change places\nZ = X\nX = Z\n";

    HostOptions options;
    options.keys_config_path = conf.string();
    Harness harness(options);
    pc98::DosMachine machine;  // virtual time: the window pumps its events at each retrace
    const auto window = check.open_window(machine, harness, options);
    if (!window) return 1;
    std::string id;
    run_until(machine, [&] {
        FILE* p = ::popen("xdotool search --name '^ZOLTRAX' 2>/dev/null | head -1", "r");
        char buf[32] = {};
        if (p && std::fgets(buf, sizeof buf, p)) id = std::string(buf, std::strcspn(buf, "\n"));
        if (p) ::pclose(p);
        return !id.empty();
    });
    if (id.empty() || !xdotool("windowfocus --sync " + id)) {
        std::fprintf(stderr, "window_keymap_check: the window is not there to focus\n");
        return 1;
    }
    const uint8_t z = *key_codes::from_name("Z"), x = *key_codes::from_name("X");
    const uint8_t space = key_codes::SPACE;

    struct Case {
        const char* host;
        uint8_t held;
        uint8_t not_held;
        const char* what;
    };
    const Case cases[] = {
        {"z", x, z, "Z does not hold the PC-98 X alone"},
        {"x", z, x, "X does not hold the PC-98 Z alone"},
        {"space", space, z, "SPACE lost its own binding"},
    };
    for (const Case& c : cases) {
        xdotool(std::string("keydown ") + c.host);
        const bool held = run_until(machine, [&] { return machine.keyboard().key_down(c.held); });
        check.expect(held && !machine.keyboard().key_down(c.not_held), c.what);
        xdotool(std::string("keyup ") + c.host);
        check.expect(run_until(machine, [&] { return !machine.keyboard().key_down(c.held); }),
                     "a key let go stays down");
    }
    return check.finish("the key map swaps Z and X");
}
