/*
 * Turns an armed, unmasked retrace into one request and runs its handler once the CPU accepts it.
 * A request that cannot be taken yet stays pending until a later deliver_pending call.
 */
#include "interrupt_controller.h"

#include "machine.h"

namespace pc98 {

InterruptController::InterruptController(Machine& machine) : machine_(machine) {
    machine.map_port(kCommandPort, this);
    machine.map_port(kMaskPort, this);
    machine.map_port(kRearmPort, this);
}

void InterruptController::out(uint16_t port, uint8_t value) {
    switch (port) {
    case kCommandPort:
        // OCW2 20h ends the highest level in service; only IRQ2 is ever in
        // service here.
        if ((value & 0xE0) == kEoi) in_service_ = false;
        break;
    case kMaskPort: mask_ = value; break;
    case kRearmPort: armed_ = true; break;
    default: break;
    }
}

uint8_t InterruptController::in(uint16_t port) {
    if (port == kMaskPort) return mask_;
    if (port == kCommandPort) return pending_ ? kRetraceBit : 0;  // IRR
    return 0xFF;
}

void InterruptController::retrace_start() {
    // A masked retrace leaves armed_ set, so the next one after unmasking still raises the
    // request.
    if (!armed_ || (mask_ & kRetraceBit)) return;
    armed_ = false;
    pending_ = true;
    deliver_pending();
}

void InterruptController::deliver_if_taken() {
    if (in_service_ || (mask_ & kRetraceBit) || !machine_.interrupts_enabled()) return;
    // Both flags change before int86, so an end-of-interrupt written during the call is not
    // overwritten afterwards.
    pending_ = false;
    in_service_ = true;
    Regs regs;
    machine_.int86(kRetraceVector, regs);
}

}  // namespace pc98
