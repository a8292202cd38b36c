#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "far_ptr.h"
#include "graphics_vram.h"

namespace pc98 {

// The 1 MiB address space. Everything is plain RAM except the graphics plane
// windows (A8000h-BFFFFh: planes 0-2, E0000h-E7FFFh: plane 3), which go to
// the graphics VRAM and its charger.
class Memory {
public:
    static constexpr uint32_t kSize = 1u << 20;

    explicit Memory(GraphicsVram& vram) : ram_(kSize, 0), vram_(vram) {}

    uint8_t read8(uint32_t lin) const {
        int plane;
        if (window(lin, plane)) return vram_.read(plane, lin & 0x7FFF);
        return ram_[lin];
    }
    void write8(uint32_t lin, uint8_t v) {
        int plane;
        if (window(lin, plane)) {
            vram_.write(plane, lin & 0x7FFF, v);
            return;
        }
        ram_[lin] = v;
    }

    // Words are little-endian; the offset wraps within the segment as on the 8086.
    uint8_t read8(uint16_t seg, uint16_t off) const { return read8(linear(seg, off)); }
    void write8(uint16_t seg, uint16_t off, uint8_t v) { write8(linear(seg, off), v); }
    uint16_t read16(uint16_t seg, uint16_t off) const {
        return uint16_t(read8(seg, off) | (read8(seg, uint16_t(off + 1)) << 8));
    }
    void write16(uint16_t seg, uint16_t off, uint16_t v) {
        write8(seg, off, uint8_t(v));
        write8(seg, uint16_t(off + 1), uint8_t(v >> 8));
    }

    // n bytes from `lin` on, the address wrapping at 1 MiB: runs of plain RAM
    // are copied at once, bytes in a plane window go one by one to the VRAM.
    void write_block(uint32_t lin, const uint8_t* src, size_t n) {
        while (n > 0) {
            lin &= kSize - 1;
            const size_t run = plain_run(lin, n);
            if (run == 0) {
                write8(lin++, *src++);
                --n;
                continue;
            }
            std::memcpy(ram_.data() + lin, src, run);
            lin += uint32_t(run);
            src += run;
            n -= run;
        }
    }
    void read_block(uint32_t lin, uint8_t* dst, size_t n) const {
        while (n > 0) {
            lin &= kSize - 1;
            const size_t run = plain_run(lin, n);
            if (run == 0) {
                *dst++ = read8(lin++);
                --n;
                continue;
            }
            std::memcpy(dst, ram_.data() + lin, run);
            lin += uint32_t(run);
            dst += run;
            n -= run;
        }
    }

    // Plain RAM outside the plane windows, for bulk access by the machine's
    // own devices and by callers that know their block is ordinary memory.
    uint8_t* ram(uint32_t lin) { return ram_.data() + lin; }
    const uint8_t* ram(uint32_t lin) const { return ram_.data() + lin; }

    static bool window(uint32_t lin, int& plane) {
        if (lin - 0xA8000u < 0x18000u) {
            plane = int((lin - 0xA8000u) >> 15);
            return true;
        }
        if (lin - 0xE0000u < 0x8000u) {
            plane = 3;
            return true;
        }
        return false;
    }

private:
    // Bytes of plain RAM from `lin` (below 1 MiB) up to the next plane window
    // or the end of the address space, at most n; 0 inside a window.
    static size_t plain_run(uint32_t lin, size_t n) {
        int plane;
        if (window(lin, plane)) return 0;
        const uint32_t end = lin < 0xA8000u ? 0xA8000u : lin < 0xE0000u ? 0xE0000u : kSize;
        return std::min(n, size_t(end - lin));
    }

    std::vector<uint8_t> ram_;
    GraphicsVram& vram_;
};

}  // namespace pc98
