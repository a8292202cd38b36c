#include "debug_port.h"

#include "machine.h"

namespace pc98 {

DebugPort::DebugPort(Machine& machine) { machine.map_port(kPort, this); }

void DebugPort::out(uint16_t, uint8_t value) {
    if (!sink_) return;
    if (value == '\n') {
        sink_(line_);
        line_.clear();
    } else {
        line_.push_back(char(value));
    }
}

uint8_t DebugPort::in(uint16_t) { return sink_ ? uint8_t(kPort) : uint8_t(0xFF); }

}  // namespace pc98
