/*
 * Answers the CRT BIOS calls in host code: the constructor clears the work-area bytes and points
 * vector 18h at a handler, which picks the function from AH and works on the caller's registers in
 * place.
 */
#include "bios.h"

#include "graphic_gdc.h"
#include "machine.h"

namespace pc98 {

Bios::Bios(Machine& machine) : machine_(machine) {
    Memory& m = machine.memory();
    m.write8(0, kWorkFlags, 0x00);
    m.write8(0, kDisplayCaps, 0x00);
    m.write8(0, kGraphicsFlags, 0x00);
    machine.register_code_at(kCrtEntry, [this](Regs& r) { crt_bios(r); });
    machine.set_vector(0x18, kCrtEntry);
}

void Bios::crt_bios(Regs& r) {
    switch (r.ah()) {
    case 0x0A: crt_mode_ = r.al(); break;
    // The stored mode keeps bit 6: one set as 48h reads back as 08h here.
    case 0x0B: r.set_al(uint8_t(crt_mode_ & ~kCrtMode30LineBit)); break;
    case 0x0C: text_enabled_ = true; break;
    case 0x0D: text_enabled_ = false; break;
    case 0x31:
        r.set_al(0x00);
        r.set_bh(0x00);
        break;
    case 0x40: machine_.gdc().set_display_enabled(true); break;
    case 0x41: machine_.gdc().set_display_enabled(false); break;
    case 0x42: machine_.gdc().set_display_area(r.ch()); break;
    default: break;
    }
}

}  // namespace pc98
