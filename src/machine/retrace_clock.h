#pragma once
#include <cstdint>

namespace pc98 {

class Machine;

// Placeholder until the device is built: virtual time, one edge per call.
class RetraceClock {
public:
    explicit RetraceClock(Machine&) {}
    void advance(Machine&) {
        in_retrace_ = !in_retrace_;
        if (in_retrace_) ++tick_;
    }
    int64_t tick() const { return tick_; }
    bool in_retrace() const { return in_retrace_; }

private:
    int64_t tick_ = -1;
    bool in_retrace_ = false;
};

}  // namespace pc98
