#pragma once
// What the window checks share: their expectations, each failed one said on
// standard error under the check's name and counted, and the window they
// open on a machine.
#include <cstdio>
#include <memory>
#include <string>

#include "host/common/host_options.h"
#include "host/monitor/harness.h"
#include "host/window/window_monitor.h"
#include "machine/machine.h"

// Runs the machine for `ticks` retraces (the window's events are pumped at each).
inline void run_ticks(pc98::Machine& machine, int ticks) {
    const int64_t end = machine.tick() + ticks;
    while (machine.tick() < end) machine.idle();
}

class WindowCheck {
public:
    explicit WindowCheck(const char* name) : name_(name) {}

    void expect(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "%s: %s\n", name_, what.c_str());
        ++failures_;
    }

    // The window on `machine`, made its host; null (said) when none opens.
    std::unique_ptr<pc98::MachineHost> open_window(pc98::Machine& machine, Harness& harness,
                                                   const HostOptions& options) const {
        std::string error;
        auto window = make_window_monitor(machine, harness, options, error);
        if (!window) {
            std::fprintf(stderr, "%s: %s\n", name_, error.c_str());
            return nullptr;
        }
        machine.set_host(window.get());
        return window;
    }

    // The check's exit code: 0, with `passed` said, when every expectation held.
    int finish(const char* passed) const {
        if (failures_) return 1;
        std::printf("%s: %s\n", name_, passed);
        return 0;
    }

private:
    const char* name_;
    int failures_ = 0;
};
