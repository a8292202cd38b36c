#pragma once
// Small helpers for driving DOS and the BIOS through their interrupts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace dos_test {

// Plain RAM well inside the arena, for names and buffers.
constexpr uint16_t kScratch = 0x6000;
constexpr uint16_t kNameOff = 0x0000;
constexpr uint16_t kName2Off = 0x0400;
constexpr uint16_t kBufOff = 0x1000;

inline void put_string(pc98::Machine& m, uint16_t seg, uint16_t off, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) m.memory().write8(seg, uint16_t(off + i), uint8_t(s[i]));
    m.memory().write8(seg, uint16_t(off + s.size()), 0);
}

inline void put_bytes(pc98::Machine& m, uint16_t seg, uint16_t off, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < b.size(); ++i) m.memory().write8(seg, uint16_t(off + i), b[i]);
}

inline std::vector<uint8_t> get_bytes(pc98::Machine& m, uint16_t seg, uint16_t off, size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = m.memory().read8(seg, uint16_t(off + i));
    return b;
}

inline pc98::Regs call(pc98::Machine& m, uint8_t n, pc98::Regs r) {
    m.int86(n, r);
    return r;
}

inline pc98::Regs dos(pc98::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc98::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = kScratch;
    r.es = kScratch;
    return call(m, 0x21, r);
}

// Opens (or creates with `fn` 3Ch) the name at the scratch name slot.
inline pc98::Regs open_name(pc98::Machine& m, const std::string& name, uint16_t ax) {
    put_string(m, kScratch, kNameOff, name);
    return dos(m, ax, 0, ax >> 8 == 0x3C ? 0x20 : 0, kNameOff);
}

}  // namespace dos_test
