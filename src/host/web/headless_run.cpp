#include "host/web/headless_run.h"

#include <cstdio>

#include "host/game_run.h"
#include "host/harness.h"
#include "host/headless_monitor.h"
#include "host/trace_file.h"
#include "machine/machine.h"

int run_headless(const CommandLine& line, const std::string& program_path, const std::string& image) {
    const HostOptions& o = line.host;
    for (const std::string& note : game_word_notes(line.game_words))
        std::fprintf(stderr, "zoltrax: %s\n", note.c_str());
    pc98::MachineConfig config;
    config.memory_kb = o.memory_kb;
    config.ems_kb = o.ems_kb;
    config.joystick = o.joystick;
    config.program_path = program_path;
    config.program_image = image;
    try {
        Harness harness(o);
        pc98::Machine machine(config);
        harness.attach(machine);
        TraceFile trace;
        if (!o.trace_path.empty() && !trace.attach(machine, o.trace_path)) {
            std::perror(("zoltrax: --trace: cannot write " + o.trace_path).c_str());
            return 2;
        }
        HeadlessMonitor monitor(harness);
        machine.set_host(&monitor);
        return run_game(machine, harness, config.program_path, line.game_words);
    } catch (const HostOptionError& e) {
        std::fprintf(stderr, "zoltrax: %s\n", e.what());
        return 2;
    }
}
