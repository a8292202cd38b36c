#pragma once
#include <cstdint>

namespace pc98 {

// A device answering on one or more I/O ports.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual void out(uint16_t port, uint8_t value) = 0;
    virtual uint8_t in(uint16_t port) = 0;
};

}  // namespace pc98
