#pragma once
// A fresh machine with the game's globals as at program start and a heap
// taken from DOS, plus pixel access to the VRAM pages.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/dos_machine.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "graphics/font_bank.h"
#include "graphics/graphics_reset.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "machine/analog_palette.h"
#include "machine/bus.h"
#include "machine/graphic_gdc.h"
#include "machine/interrupt_controller.h"
#include "shell/game_reset.h"

class GraphicsTest : public ::testing::Test {
protected:
    explicit GraphicsTest(const pc98::DosMachineConfig& config = {}) : machine(config) {
        game_reset();
        graphics_mode_640x400();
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

    pc98::DosMachine machine;
};
