#pragma once
#include <cstddef>
#include <cstdint>

namespace pc98 {

// A device answering on one or more I/O ports.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual void out(uint16_t port, uint8_t value) = 0;
    virtual uint8_t in(uint16_t port) = 0;
    // n bytes written to one port in turn (REP OUTSB); a device that takes
    // a block at once overrides it.
    virtual void out_string(uint16_t port, const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i) out(port, data[i]);
    }
};

}  // namespace pc98
