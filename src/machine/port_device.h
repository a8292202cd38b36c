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
    // n pairs of accesses to an index port and a data port of this device:
    // index[i] written to index_port, then the data port read into dst[i]
    // (in_indexed) or written with values[i] (out_indexed). A device that
    // takes them at once overrides these.
    virtual void in_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            out(index_port, index[i]);
            dst[i] = in(data_port);
        }
    }
    virtual void out_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, const uint8_t* values,
                             size_t n) {
        for (size_t i = 0; i < n; ++i) {
            out(index_port, index[i]);
            out(data_port, values[i]);
        }
    }
};

}  // namespace pc98
