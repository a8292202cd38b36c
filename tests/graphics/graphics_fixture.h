#pragma once
// A fresh machine with the graphics library's state as at program start and
// a heap taken from DOS, plus pixel access to the VRAM pages.
#include <gtest/gtest.h>

#include <cstring>

#include "files/dos_calls.h"
#include "files/heap.h"
#include "graphics/font_bank.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "machine/analog_palette.h"
#include "machine/bus.h"
#include "machine/graphic_gdc.h"
#include "machine/interrupt_controller.h"

inline void reset_graphics_state() {
    std::memset(pattern_size, 0, sizeof pattern_size);
    std::memset(pattern_segment, 0, sizeof pattern_segment);
    pattern_count = 0;
    vsync_count = vsync_timer = vsync_skip_step = vsync_skip_acc = 0;
    vsync_installed = 0;
    screen_save_handle = 0;
    saved_pages = 0;
    palette_tone = TONE_NORMAL;
    font_bank = FontBank{0, 0, 0};
}

class GraphicsTest : public ::testing::Test {
protected:
    explicit GraphicsTest(const pc98::MachineConfig& config = {}) : machine(config) {
        reset_graphics_state();
        graphics_mode_640x400();
        mem_heap_init(0, 0);
        EXPECT_NE(mem_heap_from_dos(), 0);
    }

    // Colour number of pixel (x, y) of a page, from the four planes.
    int pixel(int page, int x, int y) const {
        int c = 0;
        for (int k = 0; k < 4; ++k)
            if (machine.vram().plane(page, k)[y * 80 + x / 8] & (0x80 >> (x & 7))) c |= 1 << k;
        return c;
    }
    // Paints the whole page in one colour directly in VRAM.
    void fill_page(int page, int colour) {
        for (int k = 0; k < 4; ++k) std::memset(machine.vram().plane(page, k), (colour >> k) & 1 ? 0xFF : 0x00, 32768);
    }
    uint8_t plane_byte(int page, int plane, int offset) const { return machine.vram().plane(page, plane)[offset]; }

    // A new heap from DOS, the old one given back first.
    void renew_heap() {
        if (heap_start) sys_free(heap_start);
        mem_heap_init(0, 0);
        ASSERT_NE(mem_heap_from_dos(), 0);
    }

    pc98::Machine machine;
};
