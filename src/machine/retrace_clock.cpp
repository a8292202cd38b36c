#include "retrace_clock.h"

#include <thread>

#include "interrupt_controller.h"
#include "machine.h"

namespace pc98 {

RetraceClock::RetraceClock(Machine& machine) : real_time_(machine.config().real_time) {}

void RetraceClock::wait_while_paused(Machine& machine) {
    while (paused_) {
        const auto until = wall_() + kFrame;
        if (MachineHost* host = machine.host())
            host->wait_until(machine, until);
        else
            std::this_thread::sleep_until(until);
        started_ = false;  // the beat starts afresh from the moment of resuming
    }
}

bool RetraceClock::wait_for_edge(Machine& machine, Duration edge) {
    const auto wall = wall_();
    if (!started_) {
        origin_ = wall - now_;
        started_ = true;
    }
    auto when = origin_ + edge;
    if (wall - when > kResyncAfter) {
        // A long stall (a debugger, a suspended host): do not burst
        // through the missed frames, take up the beat from here.
        origin_ = wall - edge;
        when = wall;
    } else if (wall > when + kRetrace) {
        if (!in_retrace_) ++late_;
    }
    if (when > wall) {
        if (MachineHost* host = machine.host())
            host->wait_until(machine, when);
        else
            std::this_thread::sleep_until(when);
    }
    return !paused_;
}

void RetraceClock::advance_waiting(Machine& machine) {
    wait_while_paused(machine);
    const Duration edge = next_edge();
    // Paused while waiting for the edge, the clock does not take it.
    while (real_time_ && !wait_for_edge(machine, edge)) wait_while_paused(machine);
    take_edge(machine, edge);
}

void RetraceClock::start_retrace(Machine& machine) {
    ++tick_;
    in_retrace_ = true;
    if (MachineHost* host = machine.host()) host->retrace_start(machine, uint64_t(tick_));
    machine.pic().retrace_start();
}

}  // namespace pc98
