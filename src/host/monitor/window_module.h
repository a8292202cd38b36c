#pragma once
// The window lives in a shared object of its own (it alone links SDL), which
// the program opens only when it shows a window: a headless run never loads
// SDL or the libraries SDL pulls in.
#include <string>

#include "host/common/host_options.h"
#include "host/monitor/harness.h"
#include "machine/machine.h"

// The file name of the window's shared object.
constexpr const char* kWindowModuleName = "zoltrax-window.so";
// Its entry point, by that name: make_window_monitor with C linkage, the
// monitor handed over to the caller (null and a message when no window).
constexpr const char* kWindowModuleEntry = "zoltrax_open_window";
using WindowModuleEntry = pc98::MachineHost* (*)(pc98::Machine&, Harness&, const HostOptions&, std::string&);
