// The process entry: host options, the machine, a monitor, then the game.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/result_codes.h"
#include "host/common/host_options.h"
#include "host/common/host_stop.h"
#include "host/common/key_map.h"
#include "host/common/program_place.h"
#include "host/monitor/harness.h"
#include "host/monitor/headless_monitor.h"
#include "host/monitor/trace_file.h"
#include "host/process/records_lock.h"
#include "host/process/version.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "shell/game_main.h"
#if ZOLTRAX_WINDOW
#include "host/process/load_window.h"
#endif

namespace {

void say(const std::string& what) { std::fprintf(stderr, "zoltrax: %s\n", what.c_str()); }

// The program's full path, as DOS shows it to the program in its
// environment block and as its first argument word.
std::string own_path(const char* argv0) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, size_t(n));
    char* real = ::realpath(argv0, nullptr);
    std::string path = real ? real : argv0;
    std::free(real);
    return path;
}

// --help: the options, and where the records and the key map are looked for.
void print_help(const HostOptions& o, const std::string& image) {
    const ProgramPlace place = find_program_place(image, data_home_from_environment(), false);
    std::fputs(host_options_help("zoltrax").c_str(), stdout);
    std::printf("\nRecord book and replays: %s\n", place.records_dir.c_str());
    std::printf("Key map: %s\n", o.keys_config_path.empty() ? user_key_map_path().c_str() : o.keys_config_path.c_str());
}

// Takes the records' lock; false, said on standard error, when another
// running copy holds it or a folder that can be written gives no lock.
bool lock_records(RecordsLock& lock, const ProgramPlace& place) {
    const RecordsLock::Outcome outcome = lock.take(place.records_dir);
    const std::string book = place.records_dir + "/" + RECORD_BOOK_NAME;
    if (outcome == RecordsLock::Outcome::InUse) {
        const std::string by = lock.holder() ? "process " + std::to_string(lock.holder()) : "another process";
        say("the record book " + book + " is in use by " + by + " (" + lock.path() + "); one copy at a time");
        return false;
    }
    if (outcome == RecordsLock::Outcome::Refused) {
        say("the record book " + book + " cannot be locked (" + lock.path() + " is " + lock.reason() +
            "); with no lock a second copy could overwrite its records, so this one does not start");
        return false;
    }
    return true;
}

// Locks the records' folder, then seeds it with the pristine book when it
// has none; a folder that cannot be seeded leaves the records beside the
// program, locked there instead. False when the lock is refused.
bool settle_records(RecordsLock& lock, ProgramPlace& place, const std::string& image) {
    if (!lock_records(lock, place)) return false;
    const std::string error = seed_record_book(place);
    if (error.empty()) return true;
    say(error);
    place = place_beside(image);
    return lock_records(lock, place);
}

pc98::DosMachineConfig machine_config(const HostOptions& o, const ProgramPlace& place) {
    pc98::DosMachineConfig config;
    config.memory_kb = o.memory_kb;
    config.ems_kb = o.ems_kb;
    config.joystick = o.joystick;
    config.real_time = !o.headless;
    config.program_path = place.shown_path;
    if (place.shown_path != place.image) config.program_image = place.image;
    return config;
}

// The headless monitor, or the window from its shared object; null (said on
// standard error) when there is no window to show.
std::unique_ptr<pc98::MachineHost> open_monitor(const HostOptions& o, const std::string& image, pc98::Machine& machine,
                                                Harness& harness) {
    if (o.headless) return std::make_unique<HeadlessMonitor>(harness);
#if ZOLTRAX_WINDOW
    std::string error;
    auto window = load_window_monitor(image, machine, harness, o, error);
    if (!window) say(error);
    return window;
#else
    (void)image, (void)machine;
    say("this build has no window; use --headless");
    return nullptr;
#endif
}

// The game on the machine, its argument words after its program path; gives
// the exit code, the game's own or the host's.
int play(pc98::DosMachine& machine, const std::string& program_path, const std::vector<std::string>& game_words) {
    std::vector<std::string> words{program_path};
    words.insert(words.end(), game_words.begin(), game_words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        return game_main(int(words.size()), argv.data()) & 0xFF;
    } catch (const pc98::DosExit& e) {
        // The game names no file when one it needs is missing or refused:
        // say where it looked.
        const pc98::Dos& dos = machine.dos();
        if (e.code == uint8_t(ERR_FILE_MISSING)) {
            if (!dos.last_open_failure().empty())
                say(dos.last_open_failure());
            else if (!dos.last_opened().empty())
                say(dos.last_opened() + " was refused as damaged");
        }
        return e.code;
    } catch (const HostStop& s) {
        return s.code;
    }
}

// The run itself, once the records are this process's: the machine, its
// harness, the trace, the monitor, then the game.
int run(const CommandLine& line, const ProgramPlace& place) {
    const HostOptions& o = line.host;
    Harness harness(o);
    const pc98::DosMachineConfig config = machine_config(o, place);
    pc98::DosMachine machine(config);
    harness.attach(machine);

    TraceFile trace;
    std::string error;
    if (!o.trace_path.empty() && !trace.attach(machine, o.trace_path, error)) {
        say("--trace: " + error);
        return kExitBadInput;
    }
    const std::unique_ptr<pc98::MachineHost> monitor = open_monitor(o, place.image, machine, harness);
    if (!monitor) return kExitNoWindow;
    machine.set_host(monitor.get());
    machine.dos().set_failure_sink(say);
    const int code = play(machine, config.program_path, line.game_words);
    // The WAV gets its sound up to the end, and then its header.
    harness.take_sound(machine);
    const bool outputs_failed = harness.close_outputs() || trace.failed();
    // An output that failed (said when it did) ends the run as one, unless
    // the game ended on a failure of its own.
    return outputs_failed && (code == 0 || code == kExitTickLimit) ? kExitBadInput : code;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        const CommandLine line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
        const std::string image = own_path(argv[0]);
        if (line.host.help) {
            print_help(line.host, image);
            return 0;
        }
        if (line.host.version) {
            std::printf("ZOLTRAX %s\n", zoltrax_version());
            return 0;
        }
        for (const std::string& note : game_word_notes(line.game_words)) say(note);

        // Past a file-size limit a write fails short, and the failure path of
        // its writer runs (the lock's, the game's), instead of the signal
        // ending the process mid-save.
        std::signal(SIGXFSZ, SIG_IGN);
        // A reader of an output pipe that goes away is an output failure
        // (EPIPE), said and survived, not the end of the process.
        std::signal(SIGPIPE, SIG_IGN);
        ProgramPlace place = find_program_place(image, data_home_from_environment(), true);
        if (!place.warning.empty()) say(place.warning);
        RecordsLock lock;
        if (!settle_records(lock, place, image)) return kExitRecordsInUse;
        return run(line, place);
    } catch (const HostOptionError& e) {
        say(e.what());
        return kExitBadInput;
    }
}
