#pragma once
#include <memory>
#include <string>

#include "host/common/host_options.h"
#include "host/monitor/harness.h"
#include "machine/machine.h"

// The SDL2 window. Gives null and a message when no window can be opened.
std::unique_ptr<pc98::MachineHost> make_window_monitor(pc98::Machine& machine, Harness& harness,
                                                       const HostOptions& options, std::string& error);
