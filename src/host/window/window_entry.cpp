/*
 * Exports under an unmangled C name the function that opens the window, with its signature held to
 * WindowModuleEntry at compile time.
 */
#include "host/monitor/window_module.h"

#include <type_traits>

#include "host/window/window_monitor.h"

extern "C" __attribute__((visibility("default"))) pc98::MachineHost* zoltrax_open_window(pc98::Machine& machine,
                                                                                         Harness& harness,
                                                                                         const HostOptions& options,
                                                                                         std::string& error) {
    // The caller takes over the monitor as a raw pointer, null when none was made.
    return make_window_monitor(machine, harness, options, error).release();
}

// The entry point has the type the loader looks it up as.
static_assert(std::is_same_v<decltype(&zoltrax_open_window), WindowModuleEntry>);
