#pragma once
// What the program sees of the machine: memory by segment and offset, I/O
// ports, software interrupts, the interrupt flag and the idle operation.
// Every busy-wait loop calls machine_idle() in its body.
#include <cstddef>
#include <cstdint>

#include "machine.h"

using pc98::FarPtr;
using pc98::Regs;

inline uint8_t peekb(uint16_t seg, uint16_t off) { return pc98::Machine::current().memory().read8(seg, off); }
inline void pokeb(uint16_t seg, uint16_t off, uint8_t v) { pc98::Machine::current().memory().write8(seg, off, v); }
inline uint16_t peekw(uint16_t seg, uint16_t off) { return pc98::Machine::current().memory().read16(seg, off); }
inline void pokew(uint16_t seg, uint16_t off, uint16_t v) { pc98::Machine::current().memory().write16(seg, off, v); }

// Block moves through the address space (Memory's block moves: plane
// windows included, the same as a byte at a time), with the offset running
// on linearly from seg:off.
void far_read(uint16_t seg, uint16_t off, void* dst, size_t n);
void far_write(uint16_t seg, uint16_t off, const void* src, size_t n);
void far_fill(uint16_t seg, uint16_t off, uint8_t value, size_t n);
void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, size_t n);
// Direct pointer into plain RAM (never a plane window), for blocks the
// program owns in conventional memory such as heap blocks.
inline uint8_t* far_ram(uint16_t seg, uint16_t off) {
    return pc98::Machine::current().memory().ram(pc98::linear(seg, off));
}

inline void outportb(uint16_t port, uint8_t v) { pc98::Machine::current().out(port, v); }
inline uint8_t inportb(uint16_t port) { return pc98::Machine::current().in(port); }
// REP OUTSB: n bytes from `data` to one port, one after another.
inline void outportsb(uint16_t port, const void* data, size_t n) {
    pc98::Machine::current().out_string(port, static_cast<const uint8_t*>(data), n);
}
// Pairs of OUT to an index port and IN from (or OUT to) a data port:
// index[i] to index_port, then data_port into dst[i] or from values[i].
inline void inportb_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst, size_t n) {
    pc98::Machine::current().in_indexed(index_port, index, data_port, dst, n);
}
inline void outportb_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, const uint8_t* values,
                             size_t n) {
    pc98::Machine::current().out_indexed(index_port, index, data_port, values, n);
}

inline void int86(uint8_t n, Regs& r) { pc98::Machine::current().int86(n, r); }
inline void far_call(FarPtr where, Regs& r) { pc98::Machine::current().far_call(where, r); }
inline FarPtr register_code(pc98::HostCode code) { return pc98::Machine::current().register_code(std::move(code)); }

// CLI / STI and the saved interrupt state.
inline void disable() { pc98::Machine::current().set_interrupts_enabled(false); }
inline void enable() { pc98::Machine::current().set_interrupts_enabled(true); }
inline bool interrupts_enabled() { return pc98::Machine::current().interrupts_enabled(); }

inline void machine_idle() { pc98::Machine::current().idle(); }
