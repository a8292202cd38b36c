// The process entry: host options, the machine, a monitor, then the game.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/game_run.h"
#include "host/harness.h"
#include "host/headless_monitor.h"
#include "host/host_options.h"
#include "host/key_map.h"
#include "host/program_place.h"
#include "host/records_lock.h"
#include "host/trace_file.h"
#include "host/version.h"
#include "machine/machine.h"
#if ZOLTRAX_WINDOW
#include "host/load_window.h"
#endif

namespace {

// The program's full path, as DOS shows it to the program in its
// environment block and as its first argument word.
std::string own_path(const char* argv0) {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the length it returns. An
    // error (-1) or an empty result falls through to argv0.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, size_t(n));
    // Given a null buffer, realpath allocates the result, which is why it is freed below. When it
    // fails, argv0 is used as it came, and freeing the null pointer does nothing.
    char* real = ::realpath(argv0, nullptr);
    std::string path = real ? real : argv0;
    std::free(real);
    return path;
}

// The exit code when another running copy holds the record book.
constexpr int kRecordsInUse = 4;

}  // namespace

int main(int argc, char* argv[]) {
    CommandLine line;
    try {
        line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const HostOptionError& e) {
        std::fprintf(stderr, "zoltrax: %s\n", e.what());
        return 2;
    }
    const HostOptions& o = line.host;
    const std::string image = own_path(argv[0]);
    // Help and version return before the records lock is taken and the machine is made, so both
    // work while another copy runs.
    if (o.help) {
        const ProgramPlace place = find_program_place(image, data_home_from_environment(), false);
        std::fputs(host_options_help("zoltrax").c_str(), stdout);
        std::printf("\nRecord book and replays: %s\n", place.records_dir.c_str());
        std::printf("Key map: %s\n",
                    o.keys_config_path.empty() ? user_key_map_path().c_str() : o.keys_config_path.c_str());
        return 0;
    }
    if (o.version) {
        std::printf("ZOLTRAX %s\n", zoltrax_version());
        return 0;
    }

    // The notes are only printed: the run goes on and the words reach the game unchanged.
    for (const std::string& note : game_word_notes(line.game_words))
        std::fprintf(stderr, "zoltrax: %s\n", note.c_str());

    pc98::MachineConfig config;
    config.memory_kb = o.memory_kb;
    config.ems_kb = o.ems_kb;
    config.joystick = o.joystick;
    config.real_time = !o.headless;
    const ProgramPlace place = find_program_place(image, data_home_from_environment(), true);
    if (!place.warning.empty()) std::fprintf(stderr, "zoltrax: %s\n", place.warning.c_str());
    // The game is shown this path, also as its first argument word. The real path is passed
    // separately only when the two differ.
    config.program_path = place.shown_path;
    if (place.shown_path != image) config.program_image = image;

    // Declared outside the try block, so it outlives the harness, the machine and the monitor.
    // Only InUse stops the run; any other outcome carries on.
    RecordsLock lock;
    if (lock.take(place.records_dir) == RecordsLock::Outcome::InUse) {
        // A holder of 0 means no process number to name.
        const std::string by = lock.holder() ? "process " + std::to_string(lock.holder()) : "another process";
        std::fprintf(stderr, "zoltrax: the record book %s/zolt.dat is in use by %s (%s); one copy at a time\n",
                     place.records_dir.c_str(), by.c_str(), lock.path().c_str());
        return kRecordsInUse;
    }
    // Past a file-size limit a write fails short, and the game's own failure
    // path runs, instead of the signal ending the process mid-save.
    std::signal(SIGXFSZ, SIG_IGN);

    try {
        // Locals are destroyed in reverse order: the monitor goes first, then the trace, then the
        // machine, and the harness last.
        Harness harness(o);
        pc98::Machine machine(config);
        harness.attach(machine);

        TraceFile trace;
        if (!o.trace_path.empty() && !trace.attach(machine, o.trace_path)) {
            std::perror(("zoltrax: --trace: cannot write " + o.trace_path).c_str());
            return 2;
        }

        std::unique_ptr<pc98::MachineHost> monitor;
        if (o.headless) {
            monitor = std::make_unique<HeadlessMonitor>(harness);
        } else {
#if ZOLTRAX_WINDOW
            std::string error;
            monitor = load_window_monitor(image, machine, harness, o, error);
            if (!monitor) {
                std::fprintf(stderr, "zoltrax: %s\n", error.c_str());
                return 1;
            }
#else
            std::fprintf(stderr, "zoltrax: this build has no window; use --headless\n");
            return 1;
#endif
        }
        // The machine gets a plain pointer while `monitor` keeps ownership, so the monitor has to
        // stay alive until run_game returns.
        machine.set_host(monitor.get());
        return run_game(machine, harness, config.program_path, line.game_words);
    } catch (const HostOptionError& e) {
        // An option that parsed can still be refused during setup; it ends with the same code 2 as
        // a parsing error.
        std::fprintf(stderr, "zoltrax: %s\n", e.what());
        return 2;
    }
}
