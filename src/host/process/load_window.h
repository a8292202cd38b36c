#pragma once
#include <memory>
#include <string>

#include "host/common/host_options.h"
#include "host/monitor/harness.h"
#include "machine/machine.h"

// Opens the window's shared object and through it the window. The object is
// looked for beside the program, then where an installation puts it
// relative to the program. Gives null and a message when there is none or
// no window opens.
std::unique_ptr<pc98::MachineHost> load_window_monitor(const std::string& program, pc98::Machine& machine,
                                                       Harness& harness, const HostOptions& options,
                                                       std::string& error);
