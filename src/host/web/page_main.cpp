// The page's program: the machine in the page's canvas on real time, the
// records in IndexedDB; or, with --headless, a run as the node program's
// (the page checks a file it is given to import that way).
#include <emscripten.h>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/host_options.h"
#include "host/common/key_codes.h"
#include "host/common/key_map.h"
#include "host/common/program_place.h"
#include "host/monitor/harness.h"
#include "host/run/game_run.h"
#include "host/web/dom_keys.h"
#include "host/web/headless_run.h"
#include "host/web/page_monitor.h"
#include "host/web/page_records.h"
#include "host/web/web_files.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/retrace_clock.h"

namespace {

// The page's file system made ready: the pack and the pristine book where
// the program looks for them, the data folder from IndexedDB (in memory
// alone while a race from a link is watched).
EM_JS(void, page_prepare, (const char* image, const char* pristine, const char* data_home), {
    Asyncify.handleSleep(function(wakeUp) {
        Module.pagePrepare(UTF8ToString(image), UTF8ToString(pristine), UTF8ToString(data_home), wakeUp);
    });
});
// The records folder, once made, handed to the page before the game starts
// (a race watched from a link puts its replay there).
EM_JS(void, page_seed, (const char* records_dir), { Module.pageSeed(UTF8ToString(records_dir)); });
EM_JS(void, page_running, (const char* records_dir), { Module.pageRunning(UTF8ToString(records_dir)); });
EM_JS(void, page_ended, (int code), { Module.pageEnded(code); });

// The running machine and its monitor, for the page's events.
pc98::Machine* running_machine = nullptr;
PageMonitor* running_monitor = nullptr;
std::vector<KeyBinding> bindings;
std::string records_dir;
int clock_speed = 1;
// An imported file is written under its name and this, then renamed.
constexpr char kImportPartExtension[] = ".new";

int run_page(const CommandLine& line) {
    page_prepare(kPageImage, kPagePristineBook, kPageDataHome);
    const ProgramPlace place = find_program_place(kPageImage, DataHome{kPageDataHome, nullptr}, true);
    if (!place.warning.empty()) say(place.warning);
    // The page holds the records' lock (one tab at a time) before it runs,
    // so the pristine book goes in here, as the native program seeds it
    // under its lock.
    if (const std::string error = seed_record_book(place); !error.empty()) say(error);
    records_dir = place.records_dir;
    page_seed(records_dir.c_str());
    const int code = run_game(line, machine_config(line.host, place), [](pc98::DosMachine& machine, Harness& harness) {
        auto monitor = std::make_unique<PageMonitor>(harness, machine);
        monitor->input().set_bindings(bindings);
        monitor->set_speed(clock_speed);
        machine.clock().set_wall_clock([page = monitor.get()] { return page->wall(); });
        running_machine = &machine;
        running_monitor = monitor.get();
        page_running(records_dir.c_str());
        return monitor;
    });
    running_machine = nullptr;
    running_monitor = nullptr;
    page_ended(code);
    return code;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void page_key(const char* code, const char* key, int down, int shifted) {
    if (!running_monitor) return;
    if (const auto input = dom_key_input(code, key))
        running_monitor->input().key(*running_machine, *input, down != 0, shifted != 0);
}

// An on-screen touch control, named by the PC-98 key it stands for (a key
// map target: LEFT, Z, ESC, ...), held or let go.
EMSCRIPTEN_KEEPALIVE void page_touch(const char* key, int down) {
    if (!running_monitor) return;
    if (const auto scan = key_codes::from_name(key)) running_monitor->input().touch(*running_machine, *scan, down != 0);
}

// 1 while the PC-98 key of that name is down in the machine's key table.
EMSCRIPTEN_KEEPALIVE int page_key_down(const char* key) {
    const auto scan = key_codes::from_name(key);
    return running_machine && scan && running_machine->keyboard().key_down(*scan) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void page_pad(int slot, int connected, uint32_t buttons, double x, double y) {
    if (running_monitor) running_monitor->input().pad(*running_machine, slot, connected != 0, buttons, x, y);
}

// The whole machine stands still while the page is hidden or has lost the
// focus, as the window's does; the keys held go up.
EMSCRIPTEN_KEEPALIVE void page_pause(int paused) {
    if (!running_machine) return;
    pc98::RetraceClock& clock = running_machine->clock();
    if (paused) {
        running_monitor->input().release_all(*running_machine);
        clock.pause();
    } else {
        clock.resume();
    }
}

// 1 while the machine's clock stands still.
EMSCRIPTEN_KEEPALIVE int page_clock_paused() { return running_machine && running_machine->clock().paused() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void page_sound(int muted, int volume) {
    if (running_monitor) running_monitor->audio().set(muted != 0, volume);
}

// Takes a key map's text (the built-in keys for the names it does not
// bind); gives the lines that are wrong, one a line.
EMSCRIPTEN_KEEPALIVE const char* page_key_map(const char* text) {
    static std::string said;
    std::istringstream in(text);
    std::vector<std::string> problems;
    bindings = read_key_map(in, dom_host_resolver(), problems);
    if (running_monitor) running_monitor->input().set_bindings(bindings);
    said.clear();
    for (const std::string& p : problems) said += p + "\n";
    return said.c_str();
}

// The machine's clock `speed` times as fast as real time, from the next
// start on (the page's address asks for it: ?speed=8).
EMSCRIPTEN_KEEPALIVE void page_clock_speed(int speed) { clock_speed = speed > 1 ? speed : 1; }

EMSCRIPTEN_KEEPALIVE int page_default_volume() { return HostOptions::kDefaultVolume; }

EMSCRIPTEN_KEEPALIVE void page_stop() {
    if (running_monitor) running_monitor->stop();
}

// Puts an imported file (checked) into the records folder once the game has
// stopped: written whole under a name of its own first, then renamed over
// the old one, the folder stored after each step, so the browser keeps the
// old file or the new one. Gives 0, or the errno of what failed.
EMSCRIPTEN_KEEPALIVE int page_import(const char* name, const uint8_t* bytes, int size) {
    const std::string path = records_dir + "/" + name;
    const std::string part = path + kImportPartExtension;
    std::FILE* f = std::fopen(part.c_str(), "wb");
    const bool written = f && std::fwrite(bytes, 1, size_t(size), f) == size_t(size);
    const bool closed = f && std::fclose(f) == 0;
    if (!written || !closed || std::rename(part.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(part.c_str());
        page_store_records();
        return error ? error : EIO;
    }
    page_store_records();
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* page_default_key_map() {
    static const std::string text = default_key_map_text();
    return text.c_str();
}

}  // extern "C"

int main(int argc, char* argv[]) {
    CommandLine line;
    if (const auto done = read_command_line(
            std::vector<std::string>(argv + 1, argv + argc), "zoltrax",
            [](const HostOptions&) { return std::string("Record book and replays: the browser's storage\n"); }, line))
        return *done;
    if (line.host.headless) return run_headless(line, current_folder() + "/" + kProgramName, kPageImage);
    return run_page(line);
}
