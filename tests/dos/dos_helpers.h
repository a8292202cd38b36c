/*
 * Runs DOS functions from C++: arguments go into registers, names and data into one scratch
 * segment of the machine's memory, and interrupt 21h does the work. The free functions build on
 * one another, from byte copies up to open_name, and FileCalls puts the file functions on top,
 * keeping only a reference to the machine. Calls reuse the same name and buffer slots, so their
 * contents last only until a later call fills them. create, open, read and seek record a test
 * failure on carry; close, write, remove and rename leave the outcome to the caller.
 */
#pragma once
// Small helpers for driving DOS through its interrupts.
#include <gtest/gtest.h>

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
// Offsets are cut to 16 bits, so a block longer than F000h bytes wraps round from here onto the
// name slots.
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

// DS and ES both select the scratch segment, so an address in dx is an offset into it.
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

// Opens (or creates with function 3Ch or 5Bh) the name at the scratch name slot.
inline pc98::Regs open_name(pc98::Machine& m, const std::string& name, uint16_t ax) {
    put_string(m, kScratch, kNameOff, name);
    // AH holds the function number; the create calls take file attributes in CX, where 20h is the
    // archive bit.
    const bool creates = ax >> 8 == 0x3C || ax >> 8 == 0x5B;
    return dos(m, ax, 0, creates ? 0x20 : 0, kNameOff);
}

// The DOS file functions on a machine, names and bytes passed through the
// scratch area.
class FileCalls {
public:
    explicit FileCalls(pc98::Machine& m) : m_(m) {}

    uint16_t create(const std::string& name) {
        const pc98::Regs r = open_name(m_, name, 0x3C00);
        EXPECT_FALSE(r.carry) << name;
        return r.ax;
    }
    uint16_t open(const std::string& name, uint8_t mode = 0) {
        const pc98::Regs r = open_name(m_, name, uint16_t(0x3D00 | mode));
        EXPECT_FALSE(r.carry) << name << " error " << r.ax;
        return r.ax;
    }
    pc98::Regs close(uint16_t h) { return dos(m_, 0x3E00, h); }
    // An empty s is a real request: DOS then cuts the file at the handle's position.
    pc98::Regs write(uint16_t h, const std::string& s) {
        put_bytes(m_, kScratch, kBufOff, std::vector<uint8_t>(s.begin(), s.end()));
        return dos(m_, 0x4000, h, uint16_t(s.size()), kBufOff);
    }
    std::string read(uint16_t h, uint16_t n) {
        const pc98::Regs r = dos(m_, 0x3F00, h, n, kBufOff);
        EXPECT_FALSE(r.carry);
        // AX is the count actually read, so a read at the end of the file gives a shorter or empty
        // string.
        const std::vector<uint8_t> b = get_bytes(m_, kScratch, kBufOff, r.ax);
        return std::string(b.begin(), b.end());
    }
    // Function 42h: the new position.
    uint32_t seek(uint16_t h, uint8_t method, int32_t offset) {
        const uint32_t o = uint32_t(offset);
        // CX:DX carries the signed offset: -3 becomes FFFFFFFDh, so CX is FFFFh and DX is FFFDh.
        const pc98::Regs r = dos(m_, uint16_t(0x4200 | method), h, uint16_t(o >> 16), uint16_t(o));
        EXPECT_FALSE(r.carry);
        return (uint32_t(r.dx) << 16) | r.ax;
    }
    pc98::Regs remove(const std::string& name) {
        put_string(m_, kScratch, kNameOff, name);
        return dos(m_, 0x4100, 0, 0, kNameOff);
    }
    // Function 56h: renames `from` to `to`.
    pc98::Regs rename(const std::string& from, const std::string& to) {
        put_string(m_, kScratch, kNameOff, from);
        put_string(m_, kScratch, kName2Off, to);
        pc98::Regs r;
        r.ax = 0x5600;
        // The old name is taken from DS:DX and the new one from ES:DI, hence two name slots.
        r.ds = r.es = kScratch;
        r.dx = kNameOff;
        r.di = kName2Off;
        return call(m_, 0x21, r);
    }

private:
    pc98::Machine& m_;
};

}  // namespace dos_test
