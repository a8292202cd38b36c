/*
 * Gathers bytes written to one port into lines for an attached sink, and answers reads of that
 * port and of the four tick ports after it; without a sink, writes are dropped before they reach
 * the line buffer.
 */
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

void DebugPort::out_string(uint16_t port, const uint8_t* data, size_t n) {
    if (port != kPort || !sink_) return;
    const std::string_view text(reinterpret_cast<const char*>(data), n);
    size_t start = 0;
    // The sink may detach itself at a line, as it may between bytes.
    for (size_t end; sink_ && (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view piece = text.substr(start, end - start);
        if (line_.empty()) {
            sink_(piece);
        } else {
            line_.append(piece);
            sink_(line_);
            line_.clear();
        }
    }
    line_.append(text.substr(start));
}

uint8_t DebugPort::in(uint16_t port) {
    if (port == kPort) return sink_ ? uint8_t(kPort) : uint8_t(0xFF);
    const auto tick = uint32_t(machine_.tick());
    // The distance from kTickPort picks the byte: for port EBh it is 1, so the shift is 8 and bits
    // 8 to 15 come back.
    return uint8_t(tick >> (8 * (port - kTickPort)));
}

}  // namespace pc98
