#pragma once
#include "host/monitor/harness.h"
#include "machine/machine.h"

// No window: the machine runs on virtual time and the harness feeds it.
class HeadlessMonitor : public pc98::MachineHost {
public:
    explicit HeadlessMonitor(Harness& harness) : harness_(harness) {}
    void retrace_start(pc98::Machine& machine, uint64_t tick) override { harness_.on_retrace(machine, tick); }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}

private:
    Harness& harness_;
};
