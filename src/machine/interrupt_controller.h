#pragma once
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// The master 8259A as the program uses it. Port 00h takes the end-of-interrupt
// command (20h: end of the highest level in service), port 02h is the interrupt mask register
// (bit n set masks IRQn). The retrace interrupt (IRQ2, vector 0Ah) comes from
// the graphic GDC's vertical sync, which fires once per write to port 64h:
// after each retrace interrupt the handler must re-arm it there.
class InterruptController : public PortDevice {
public:
    static constexpr uint16_t kCommandPort = 0x00;
    static constexpr uint16_t kMaskPort = 0x02;
    static constexpr uint16_t kRearmPort = 0x64;
    static constexpr uint8_t kRetraceBit = 0x04;  // IRQ2
    static constexpr uint8_t kRetraceVector = 0x0A;
    static constexpr uint8_t kEoi = 0x20;
    // Timer (IRQ0) and keyboard (IRQ1) enabled, everything else masked.
    static constexpr uint8_t kBootMask = 0xFC;

    explicit InterruptController(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    // A retrace starts: requests IRQ2 if it is armed and unmasked, then
    // delivers it if the CPU takes interrupts.
    void retrace_start();
    // Delivers a waiting request when interrupts are enabled and nothing of
    // its level is in service.
    void deliver_pending() {
        if (pending_) deliver_if_taken();
    }

    uint8_t mask() const { return mask_; }
    bool armed() const { return armed_; }
    bool pending() const { return pending_; }
    bool in_service() const { return in_service_; }

private:
    void deliver_if_taken();

    Machine& machine_;
    uint8_t mask_ = kBootMask;
    bool armed_ = false;
    bool pending_ = false;
    bool in_service_ = false;
};

}  // namespace pc98
