#pragma once

// Thrown by the host from inside the machine's idle operation to end the
// program at once: the tick limit, a closed window, a failed harness step.
// main() turns it into the process exit code.
struct HostStop {
    int code;
};

// The host's own exit codes; any other is the game's (254 for a missing or
// damaged file).
constexpr int kExitSwitchedOff = 0;   // the window was closed
constexpr int kExitNoWindow = 1;      // no window could be opened
constexpr int kExitBadInput = 2;      // a bad option, key script, trace or shot
constexpr int kExitTickLimit = 3;     // --max-ticks reached
constexpr int kExitRecordsInUse = 4;  // another running copy holds the records
