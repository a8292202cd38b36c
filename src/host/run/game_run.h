#pragma once
// The steps every front-end's main() shares: the command line read and its
// answers (--help, --version, the notes on the game's words), the machine
// made from the host options, and the run of the game on that machine with
// its harness, its trace and a monitor the front-end opens.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "host/common/host_options.h"
#include "host/common/program_place.h"
#include "host/monitor/harness.h"
#include "machine/machine.h"

// One line on standard error, after the program's name.
void say(const std::string& what);

// The command line of `words` into `line`; says a bad option. Answers --help
// (the options under `program`'s name, then `places`, the lines that say
// where the front-end keeps its files) and --version, and says the notes on
// the game's words. Gives the exit code when the process is done, nothing
// when the game is to run.
std::optional<int> read_command_line(const std::vector<std::string>& words, const std::string& program,
                                     const std::function<std::string(const HostOptions&)>& places, CommandLine& line);

// The machine the host options ask for, running the program of `place`:
// on real time unless headless.
pc98::DosMachineConfig machine_config(const HostOptions& o, const ProgramPlace& place);

// The front-end's monitor for the machine; null when it cannot open one
// (said on standard error).
using MonitorOpener = std::function<std::unique_ptr<pc98::MachineHost>(pc98::DosMachine&, Harness&)>;

// Runs the game on a machine made from `config`, with the harness of the
// host options, the trace they ask for and the monitor `open_monitor`
// gives; hands the game's `main` the program's path and the game's words.
// Gives the process exit code however the run ends (the game's return, its
// DOS exit, a host stop). A DOS exit on a missing or refused file says on
// standard error where the game looked; the WAV file gets the sound up to
// the end.
int run_game(const CommandLine& line, const pc98::DosMachineConfig& config, const MonitorOpener& open_monitor);
