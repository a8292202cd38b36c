#pragma once
#include <cstdint>

#include "far_ptr.h"
#include "regs.h"

namespace pc98 {

class Machine;

// The CRT BIOS (INT 18h) and the BIOS work area at 0000:0400h-07FFh.
//
// INT 18h functions:
//   0Ah set CRT mode (AL), 0Bh read it into AL. Bit 6 of the mode would
//       announce a 30-line text BIOS and is never reported.
//   0Ch/0Dh text display on/off.
//   31h display mode: AL = 0 (24 kHz, no high-resolution output), BH = 0.
//       The work-area bit 0000:045Ch bit 6 that announces the call is clear.
//   40h/41h graphics display on/off, 42h graphics display area (CH).
// Every other function, the text-BIOS extension probes among them
// (AX = FF00h, AX = 1800h with BX = 5454h ...), returns the registers as
// they came: no extension is installed.
class Bios {
public:
    static constexpr FarPtr kCrtEntry{0xF000, 0xE000};

    // Work-area bytes.
    static constexpr uint16_t kWorkFlags = 0x0500;      // bit 5: set by the program while it runs
    static constexpr uint16_t kDisplayCaps = 0x045C;    // bit 6: display-mode query offered
    static constexpr uint16_t kGraphicsFlags = 0x054D;  // bit 2: clear on a common machine
    static constexpr uint8_t kCrtMode30LineBit = 0x40;

    explicit Bios(Machine& machine);

    void crt_bios(Regs& r);

    uint8_t crt_mode() const { return crt_mode_; }
    bool text_enabled() const { return text_enabled_; }

private:
    Machine& machine_;
    uint8_t crt_mode_ = 0x00;  // 25 lines, 80 columns, vertical line mode
    bool text_enabled_ = true;
};

}  // namespace pc98
