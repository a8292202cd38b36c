/*
 * Runs the game without a window by giving the shared run_game an opener that makes a
 * HeadlessMonitor on the run's harness.
 */
#include "host/web/headless_run.h"

#include <unistd.h>

#include <climits>
#include <memory>

#include "host/monitor/headless_monitor.h"
#include "host/run/game_run.h"

int run_headless(const CommandLine& line, const std::string& program_path, const std::string& image) {
    ProgramPlace place;
    place.shown_path = program_path;
    place.image = image;
    return run_game(line, machine_config(line.host, place),
                    [](pc98::DosMachine&, Harness& harness) { return std::make_unique<HeadlessMonitor>(harness); });
}

// Falls back to "." when getcwd fails, so a caller can still append a slash and a file name.
std::string current_folder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}
