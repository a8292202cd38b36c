// The composition's paths give the same pixels, and the kept picture follows
// the machine: after any change an update equals a fresh composition, and
// with nothing changed an update composes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "dos/dos_machine.h"
#include "host/display/compose.h"
#include "machine/character_generator.h"
#include "machine/graphic_gdc.h"
#include "machine/machine.h"

namespace {

// A busy screen: every plane byte random, every text cell a random code and
// attribute (half-width, two-cell and user characters among them).
void fill_random(pc98::Machine& m, std::mt19937& rng) {
    // With the graphics display off the random planes would not show, and the comparisons would
    // exercise the text alone.
    m.gdc().set_display_enabled(true);
    for (int page = 0; page < 2; ++page)
        for (int p = 0; p < 4; ++p)
            for (uint32_t i = 0; i < pc98::GraphicsVram::kPlaneBytes; ++i) m.vram().plane(page, p)[i] = uint8_t(rng());
    const uint16_t codes[] = {0x0041, 0x2110, 0x2190, 0x4156, 0xC156, 0x0000, 0x00FF};
    // The 2000 cells are 80 columns by 25 rows. A cell's code word and its attribute byte share
    // the offset i * 2 in their two segments. Codes are drawn cell by cell, so a left half need
    // not be followed by its right half.
    for (int i = 0; i < 2000; ++i) {
        m.memory().write16(0xA000, uint16_t(i * 2), codes[rng() % std::size(codes)]);
        m.memory().write8(0xA200, uint16_t(i * 2), uint8_t(rng()));
    }
    // This is the glyph that codes 4156h and C156h show, 16 bytes for each half, so random dots
    // here reach the picture.
    uint8_t* user = m.cg().user_glyph(0x76, 0x41);
    for (int i = 0; i < 32; ++i) user[i] = uint8_t(rng());
}

// Sends two scroll areas as four words, low byte first: start address and line count << 4 for
// each. A line is 40 words, so l = 123 gives start 4920 with 277 lines (4432), then start 0 with
// 123 lines (1968). Together the areas always make 400 lines.
void display_start_line(pc98::Machine& m, unsigned l) {
    m.out(0xA2, 0x70);
    for (unsigned w : {l * 40, (400 - l) << 4, 0u, l << 4}) {
        m.out(0xA0, uint8_t(w));
        m.out(0xA0, uint8_t(w >> 8));
    }
}

std::vector<uint32_t> composed(const pc98::Machine& m, ComposePath path) {
    std::vector<uint32_t> frame(kComposePixels);
    compose_screen(m, frame.data(), path);
    return frame;
}

bool group_changed(const ScreenComposer& c, int y, int g) {
    return (c.changed_groups()[y][size_t(g / 64)] >> (g % 64)) & 1;
}

// Equal pictures give kComposePixels, one past the last index. Callers compare against that, so a
// failure prints the index of the first wrong pixel.
size_t first_difference(const uint32_t* a, const uint32_t* b) {
    for (size_t i = 0; i < kComposePixels; ++i)
        if (a[i] != b[i]) return i;
    return kComposePixels;
}

TEST(ComposePaths, EveryAvailablePathGivesTheScalarPixels) {
    std::mt19937 rng(7);
    pc98::DosMachine m;
    fill_random(m, rng);
    m.out(0x76, 3);  // a smooth-scrolled band
    m.out(0x78, 0xFD);
    m.out(0x7A, 10);
    struct Case {
        const char* what;
        uint8_t palette_mode;  // port 6Ah
        unsigned start_line;
        uint8_t simple_graphics;  // port 68h
    } const cases[] = {
        {"16 colours, two areas", 0x01, 123, 0x00},
        {"8 colours, one area", 0x00, 0, 0x01},
        {"16 colours, area 1 on a word address off the line", 0x01, 0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.out(0x6A, c.palette_mode);
        m.out(0x68, c.simple_graphics);
        display_start_line(m, c.start_line);
        if (c.start_line == 0) {
            m.out(0xA2, 0x70);  // area 1 from word 16381: it runs past the plane's end
            m.out(0xA0, 0xFD);
            m.out(0xA0, 0x3F);
        }
        const std::vector<uint32_t> scalar = composed(m, ComposePath::Scalar);
        for (ComposePath path : {ComposePath::Sse2, ComposePath::Avx2}) {
            // A path this processor cannot run is skipped, not failed, so the test covers only
            // what the machine running it offers.
            if (!compose_path_available(path)) continue;
            SCOPED_TRACE(int(path));
            const std::vector<uint32_t> other = composed(m, path);
            ASSERT_EQ(first_difference(other.data(), scalar.data()), kComposePixels);
        }
    }
}

TEST(ScreenComposer, UpdatesEqualAFreshCompositionAfterEveryKindOfChange) {
    std::mt19937 rng(11);
    pc98::DosMachine machine;
    fill_random(machine, rng);
    machine.out(0x6A, 0x01);
    ScreenComposer kept;
    kept.update(machine);
    // With no earlier picture to compare with, the first update has to report every group, or a
    // caller that draws only changed groups would leave parts undrawn.
    for (int y = 0; y < kComposeHeight; ++y)
        for (int g = 0; g < kComposeGroups; ++g) ASSERT_TRUE(group_changed(kept, y, g)) << "the first update";
    // Each step changes the machine in its own way, by port, by memory write or through a raw
    // pointer into RAM. The pointer write does not pass through write8(), so the composer must
    // notice that change too.
    struct Step {
        const char* what;
        void (*change)(pc98::Machine&, std::mt19937&);
    } const steps[] = {
        {"a plane byte through the window",
         [](pc98::Machine& m, std::mt19937& r) { m.memory().write8(0xA800, uint16_t(r() % 32000), uint8_t(r())); }},
        {"a plane byte of the hidden page",
         [](pc98::Machine& m, std::mt19937& r) {
             // Port A6h turns the window to page 1 for one write and is then put back, so that the
             // other plane step keeps writing page 0. Page 1 is hidden only until the display page
             // step has swapped the pages; the checks hold either way.
             m.out(0xA6, 1);
             m.memory().write8(0xB000, uint16_t(r() % 32000), uint8_t(r()));
             m.out(0xA6, 0);
         }},
        {"the display page",
         [](pc98::Machine& m, std::mt19937&) { m.out(0xA4, uint8_t(m.vram().display_page() ^ 1)); }},
        {"a text code by byte",
         [](pc98::Machine& m, std::mt19937& r) { m.memory().write8(0xA000, uint16_t(2 * (r() % 2000)), 0x23); }},
        {"a text attribute by pointer",
         [](pc98::Machine& m, std::mt19937& r) { m.memory().ram(0xA2000)[2 * (r() % 2000)] = uint8_t(r() | 1); }},
        {"a palette gun",
         [](pc98::Machine& m, std::mt19937& r) {
             m.out(0xA8, uint8_t(r() % 16));
             m.out(0xAC, uint8_t(r()));
         }},
        {"the scroll", [](pc98::Machine& m, std::mt19937& r) { display_start_line(m, unsigned(r() % 400)); }},
        {"the smooth scroll", [](pc98::Machine& m, std::mt19937& r) { m.out(0x76, uint8_t(r())); }},
        {"a user dot row",
         [](pc98::Machine& m, std::mt19937& r) {
             // 0Bh and 0Ah on port 68h bracket the access to the user character. Codes 41h and 56h
             // pick the glyph that fill_random() put on the screen, and the row byte runs from 20h
             // to 2Fh.
             m.out(0x68, 0x0B);
             m.out(0xA1, 0x41);
             m.out(0xA3, 0x56);
             m.out(0xA5, uint8_t(r() % 16 | 0x20));
             m.out(0xA9, uint8_t(r()));
             m.out(0x68, 0x0A);
         }},
        {"simple graphics", [](pc98::Machine& m, std::mt19937& r) { m.out(0x68, uint8_t(r() & 1)); }},
        {"the text display", [](pc98::Machine& m, std::mt19937& r) { m.out(0x68, uint8_t(0x0E | (r() & 1))); }},
        {"the graphics display",
         [](pc98::Machine& m, std::mt19937&) { m.gdc().set_display_enabled(!m.gdc().display_enabled()); }},
        {"32 retraces (the blink phase)",
         [](pc98::Machine& m, std::mt19937&) {
             // Blinking cells change phase every 32 retraces, so waiting 32 ticks flips the phase
             // whatever the tick count was.
             const int64_t end = m.tick() + 32;
             while (m.tick() < end) m.idle();
         }},
    };
    // Changes pile up from round to round, so a step may land while the text or graphics display
    // is off and alter no pixel. The checks allow for that.
    for (int round = 0; round < 40; ++round) {
        const Step& s = steps[rng() % std::size(steps)];
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << s.what);
        // A copy is needed, since the update rewrites the kept picture.
        const std::vector<uint32_t> before(kept.frame(), kept.frame() + kComposePixels);
        s.change(machine, rng);
        kept.update(machine);
        const std::vector<uint32_t> fresh = composed(machine, ComposePath::Scalar);
        ASSERT_EQ(first_difference(kept.frame(), fresh.data()), kComposePixels);
        // Every group whose pixels differ from before is told changed.
        for (int y = 0; y < kComposeHeight; ++y)
            for (int g = 0; g < kComposeGroups; ++g) {
                const size_t at = size_t(y) * kComposeWidth + size_t(g * kComposeGroupDots);
                const bool differs = !std::equal(
                    before.begin() + long(at), before.begin() + long(at) + kComposeGroupDots, fresh.begin() + long(at));
                // The check goes one way: a group reported as changed with equal pixels is
                // accepted here, but a changed group left unreported is not. The kept picture was
                // just shown equal to the fresh one, so comparing with either is the same.
                if (differs) {
                    ASSERT_TRUE(group_changed(kept, y, g)) << "line " << y << ", group " << g;
                }
            }
        EXPECT_EQ(kept.update(machine), 0) << "nothing changed, yet lines were composed";
    }
    // The machine has not changed since an update that composed nothing, so only invalidate() can
    // make the next one report every group.
    kept.invalidate();
    kept.update(machine);
    for (int y = 0; y < kComposeHeight; ++y)
        for (int g = 0; g < kComposeGroups; ++g) ASSERT_TRUE(group_changed(kept, y, g)) << "after invalidate()";
}

TEST(ScreenComposer, ComposesOnlyTheLinesAChangeReaches) {
    std::mt19937 rng(3);
    pc98::DosMachine m;
    fill_random(m, rng);
    ScreenComposer kept;
    EXPECT_EQ(kept.update(m), kComposeHeight);
    m.memory().write8(0xA800, uint16_t(37 * 80 + 5), 0x5A);       // graphics line 37
    m.memory().write8(0xA000, uint16_t((2 * 80 + 9) * 2), 0x30);  // text row 2: lines 32-47
    EXPECT_EQ(kept.update(m), 16);
    for (int y = 0; y < kComposeHeight; ++y) EXPECT_EQ(kept.line_changed(y), y >= 32 && y < 48) << y;
    // The same byte written again changes no line.
    m.memory().write8(0xA800, uint16_t(37 * 80 + 5), 0x5A);
    EXPECT_EQ(kept.update(m), 0);
    // A plane byte alone: its line, its group; and the groups of a text
    // change are those whose pixels changed.
    const uint8_t was = m.vram().plane(m.vram().display_page(), 0)[100 * 80 + 9];
    // Inverting the byte changes plane 0 in all eight dots of group 9, that is x = 72 to 79.
    m.memory().write8(0xA800, uint16_t(100 * 80 + 9), uint8_t(~was));
    // Taken after the plane write but before the update, this still holds the old picture, as the
    // kept frame changes only in update().
    const std::vector<uint32_t> before(kept.frame(), kept.frame() + kComposePixels);
    m.memory().write8(0xA000, uint16_t((20 * 80 + 3) * 2), 0x31);  // text row 20: lines 320-335
    EXPECT_EQ(kept.update(m), 17);
    for (int y = 0; y < kComposeHeight; ++y)
        for (int g = 0; g < kComposeGroups; ++g) {
            const size_t at = size_t(y) * kComposeWidth + size_t(g * kComposeGroupDots);
            const bool differs = !std::equal(before.begin() + long(at), before.begin() + long(at) + kComposeGroupDots,
                                             kept.frame() + at);
            const bool told = y == 100 ? g == 9 : y >= 320 && y < 336 && differs;
            EXPECT_EQ(group_changed(kept, y, g), told) << "line " << y << ", group " << g;
        }
}

}  // namespace
