#pragma once
#include <string>

#include "host/common/host_options.h"

// A headless run as the native program's (virtual clock, key script, trace,
// WAV, shots), the program shown at `program_path` and its file (the pack)
// read from `image`. Gives the process exit code.
int run_headless(const CommandLine& line, const std::string& program_path, const std::string& image);

// The folder the program runs in, where a headless run keeps its records.
std::string current_folder();
