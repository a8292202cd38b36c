#include "host/run/game_run.h"

#include <cstdio>

#include "files/result_codes.h"
#include "host/common/host_stop.h"
#include "host/monitor/trace_file.h"
#include "host/run/version.h"
#include "shell/game_main.h"

namespace {

// The game on the machine, its argument words after its program path; gives
// the exit code, the game's own or the host's. `failure_said`: the DOS has
// reported a failure in this run.
int play(pc98::DosMachine& machine, const std::string& program_path, const std::vector<std::string>& game_words,
         const bool& failure_said) {
    std::vector<std::string> words{program_path};
    words.insert(words.end(), game_words.begin(), game_words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        return game_main(int(words.size()), argv.data()) & 0xFF;
    } catch (const pc98::DosExit& e) {
        // The game names no file when one it needs is missing or refused:
        // say where it looked. A race that cannot start (its position file
        // missing or refused) ends with the race's code, which a failed save
        // shares: the DOS has said what failed then.
        const pc98::Dos& dos = machine.dos();
        if (e.code == uint8_t(ERR_FILE_MISSING) || (e.code == uint8_t(ERR_RACE_FAILED) && !failure_said)) {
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

}  // namespace

void say(const std::string& what) { std::fprintf(stderr, "zoltrax: %s\n", what.c_str()); }

std::optional<int> read_command_line(const std::vector<std::string>& words, const std::string& program,
                                     const std::function<std::string(const HostOptions&)>& places, CommandLine& line) {
    try {
        line = parse_command_line(words);
    } catch (const HostOptionError& e) {
        say(e.what());
        return kExitBadInput;
    }
    if (line.host.help) {
        std::fputs(host_options_help(program).c_str(), stdout);
        std::printf("\n%s", places(line.host).c_str());
        return 0;
    }
    if (line.host.version) {
        std::printf("ZOLTRAX %s\ncommit %s\n", zoltrax_version(), zoltrax_commit());
        return 0;
    }
    for (const std::string& note : game_word_notes(line.game_words)) say(note);
    return std::nullopt;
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

int run_game(const CommandLine& line, const pc98::DosMachineConfig& config, const MonitorOpener& open_monitor) {
    const HostOptions& o = line.host;
    try {
        Harness harness(o);
        pc98::DosMachine machine(config);
        harness.attach(machine);

        TraceFile trace;
        std::string error;
        if (!o.trace_path.empty() && !trace.attach(machine, o.trace_path, error)) {
            say("--trace: " + error);
            return kExitBadInput;
        }
        const std::unique_ptr<pc98::MachineHost> monitor = open_monitor(machine, harness);
        if (!monitor) return kExitNoWindow;
        machine.set_host(monitor.get());
        bool failure_said = false;
        machine.dos().set_failure_sink([&failure_said](const std::string& failure) {
            failure_said = true;
            say(failure);
        });
        const int code = play(machine, config.program_path, line.game_words, failure_said);
        // The WAV gets its sound up to the end, and then its header.
        harness.take_sound(machine);
        const bool trace_failed = !trace.finish();
        const bool outputs_failed = harness.close_outputs() || trace_failed;
        // An output that failed (said when it did) ends the run as one, unless
        // the game ended on a failure of its own.
        return outputs_failed && (code == 0 || code == kExitTickLimit) ? kExitBadInput : code;
    } catch (const HostOptionError& e) {
        say(e.what());
        return kExitBadInput;
    }
}
