#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "port_device.h"

namespace pc98 {

class Machine;

// The harness's trace channel on port E9h: bytes written are collected into
// lines and handed to the sink at each line feed. Reading the port gives E9h
// while a sink is attached and FFh otherwise, so the program can skip
// formatting its trace when nobody listens. Ports EAh-EDh read the
// machine's retrace tick, low byte first (FFFFFFFFh before the first retrace).
class DebugPort : public PortDevice {
public:
    static constexpr uint16_t kPort = 0xE9;
    static constexpr uint16_t kTickPort = 0xEA;
    using Sink = std::function<void(std::string_view line)>;

    explicit DebugPort(Machine& machine);

    void set_sink(Sink sink) { sink_ = std::move(sink); }
    void out(uint16_t port, uint8_t value) override;
    // The same lines as the bytes one by one; a whole line in the block goes
    // to the sink without being copied.
    void out_string(uint16_t port, const uint8_t* data, size_t n) override;
    uint8_t in(uint16_t port) override;

private:
    Machine& machine_;
    Sink sink_;
    std::string line_;
};

}  // namespace pc98
