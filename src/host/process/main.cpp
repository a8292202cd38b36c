// The process entry: host options, the machine, a monitor, then the game.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "host/common/host_options.h"
#include "host/common/host_stop.h"
#include "host/common/key_map.h"
#include "host/common/program_place.h"
#include "host/monitor/harness.h"
#include "host/monitor/headless_monitor.h"
#include "host/process/records_lock.h"
#include "host/run/game_run.h"
#include "machine/machine.h"
#include "records/record_book.h"
#if ZOLTRAX_WINDOW
#include "host/process/load_window.h"
#endif

namespace {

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

// For --help: where the records and the key map are looked for.
std::string places(const HostOptions& o, const std::string& image) {
    const ProgramPlace place = find_program_place(image, data_home_from_environment(), false);
    return "Record book and replays: " + place.records_dir +
           "\nKey map: " + (o.keys_config_path.empty() ? user_key_map_path() : o.keys_config_path) + "\n";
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

// The run itself, once the records are this process's.
int run(const CommandLine& line, const ProgramPlace& place) {
    return run_game(line, machine_config(line.host, place), [&](pc98::DosMachine& machine, Harness& harness) {
        return open_monitor(line.host, place.image, machine, harness);
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string image = own_path(argv[0]);
    CommandLine line;
    if (const auto done = read_command_line(
            std::vector<std::string>(argv + 1, argv + argc), "zoltrax",
            [&](const HostOptions& o) { return places(o, image); }, line))
        return *done;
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
}
