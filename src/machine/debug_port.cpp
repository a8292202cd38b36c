#include "debug_port.h"

#include "machine.h"

namespace pc98 {

DebugPort::DebugPort(Machine& machine) : machine_(machine) {
    machine.map_port(kPort, this);
    for (uint16_t p = kTickPort; p < kTickPort + 4; ++p) machine.map_port(p, this);
}

void DebugPort::out(uint16_t port, uint8_t value) {
    if (port != kPort || !sink_) return;
    if (value == '\n') {
        sink_(line_);
        line_.clear();
    } else {
        line_.push_back(char(value));
    }
}

uint8_t DebugPort::in(uint16_t port) {
    if (port == kPort) return sink_ ? uint8_t(kPort) : uint8_t(0xFF);
    const auto tick = uint32_t(machine_.tick());
    return uint8_t(tick >> (8 * (port - kTickPort)));
}

}  // namespace pc98
