/*
 * Builds BFNT pattern files in memory, writes them to a scratch directory and loads them with
 * pattern_file_load. The tests then read the bank back through pattern_count, pattern_size and
 * pattern_segment, and watch the heap marks to see that memory is returned. Later tests free
 * patterns singly and by range or set a slot directly. The bank and the heap are shared globals,
 * so tests that compare several runs renew both between them.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/result_codes.h"
#include "graphics_fixture.h"
#include "support/scratch_dir.h"

namespace {
// Describes one file for bfnt to build. The defaults give a file that loads, with a single 16x16
// pattern, so a test sets just the fields it is about. first and last are both included: 0 and 255
// mean 256 patterns.
struct BfntLayout {
    int width = 16, height = 16;
    int first = 0, last = 0;
    uint8_t format = 3;
    bool palette = false;
    std::vector<uint8_t> ext;  // extension records as they stand in the file
    // Length in bytes of the first extension record, kept in the header because a record only
    // tells the length of the one after it.
    uint16_t first_record = 0;
    int data_cut = 0;  // bytes missing at the end
    // When null, pixel (x, y) of pattern n gets colour (n + x + y) & 15, which is what the tests
    // compare with.
    int (*colour)(int pattern, int x, int y) = nullptr;
};

// Stores the low byte first, so 256 becomes 00 01. v must already reach at + 1, as nothing is
// appended.
void put16(std::vector<uint8_t>& v, size_t at, int value) {
    v[at] = uint8_t(value);
    v[at + 1] = uint8_t(value >> 8);
}

// Lays the file out in the order the loader is expected to read it: 32 header bytes, extension
// records, 48 palette bytes if wanted, then the pixels. Header bytes that are not set here stay
// zero.
std::vector<uint8_t> bfnt(const BfntLayout& s) {
    std::vector<uint8_t> f(32, 0);
    const uint8_t magic[5] = {'B', 'F', 'N', 'T', 0x1A};
    std::copy(magic, magic + 5, f.begin());
    f[5] = uint8_t(s.format | (s.palette ? 0x80 : 0));
    put16(f, 8, s.width);
    put16(f, 10, s.height);
    put16(f, 12, s.first);
    put16(f, 14, s.last);
    put16(f, 0x1C, int(s.ext.size()));
    put16(f, 0x1E, s.first_record);
    for (const uint8_t e : s.ext) f.push_back(e);
    if (s.palette)
        for (int i = 0; i < 16; ++i) {
            f.push_back(uint8_t(i << 4));         // blue
            // Blue rises, red falls and green repeats its digit, so entry 1 is 10h, E0h, 11h and
            // swapped guns cannot go unnoticed.
            f.push_back(uint8_t(0xF0 - i * 16));  // red
            f.push_back(uint8_t(i * 0x11));       // green
        }
    for (int n = 0; n <= s.last - s.first && s.width > 0; ++n)
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; x += 2) {
                // Two pixels share a byte, the left one in the upper half. The loop takes pixels
                // in pairs, so an odd width would still write a whole last byte.
                const int hi = s.colour ? s.colour(n, x, y) : (n + x + y) & 15;
                const int lo = s.colour ? s.colour(n, x + 1, y) : (n + x + 1 + y) & 15;
                f.push_back(uint8_t(hi << 4 | lo));
            }
    // The cut comes off the end of the whole file and may reach back into the palette. It must not
    // exceed the file size, or the subtraction wraps.
    f.resize(f.size() - size_t(s.data_cut));
    return f;
}
}  // namespace

class PatternTest : public GraphicsTest {
protected:
    // Writes the bytes as a real file, replacing an earlier one of the same name, and passes on
    // the loader's result: the number of patterns loaded or an error code.
    int16_t load(const std::vector<uint8_t>& bytes, const char* name = "p.bft") {
        const std::string path = (dir_ / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return pattern_file_load(path.c_str());
    }
    // Colour of pixel (x, y) of pattern n as stored, and its mask bit.
    int stored(int n, int x, int y, bool& opaque) const {
        // The high byte of pattern_size is the width in bytes, the low byte the height in lines:
        // 0210h is 16x16 pixels and 0420h is 32x32. s is the size of one plane.
        const int b = pattern_size[n] >> 8, h = pattern_size[n] & 0xFF, s = b * h;
        const uint8_t* block = far_ram(pattern_segment[n], 0);
        // For a 32-pixel pattern, pixel (17, 30) is in byte 30 * 4 + 2 = 122 under bit 40h.
        const int at = y * b + x / 8, bit = 0x80 >> (x & 7);
        opaque = block[at] & bit;
        // The mask plane comes first in the block, so colour plane k starts at (k + 1) * s.
        int c = 0;
        for (int k = 0; k < 4; ++k)
            if (block[(k + 1) * s + at] & bit) c |= 1 << k;
        return c;
    }
    const test_support::ScratchDir dir_{"gfx"};
};

TEST_F(PatternTest, FilesAreNumberedInLoadOrder) {
    BfntLayout map;
    map.last = 255;
    map.palette = true;
    ASSERT_EQ(load(bfnt(map)), 256);
    EXPECT_EQ(pattern_count, 256);
    BfntLayout cars;
    cars.width = cars.height = 32;
    cars.last = 95;
    // The second file numbers its patterns from 0 again, but they land behind the first file's
    // 256, at 256 to 351.
    ASSERT_EQ(load(bfnt(cars), "c.bft"), 96);
    EXPECT_EQ(pattern_count, 352);
    EXPECT_EQ(pattern_size[0], 0x0210);
    EXPECT_EQ(pattern_size[255], 0x0210);
    EXPECT_EQ(pattern_size[256], 0x0420);
    EXPECT_EQ(pattern_size[351], 0x0420);
    // In each row n is the number in the bank and p the number inside its file. Bank pattern 351
    // is number 95 of its file, so pixel (17, 30) has colour 142 & 15 = 14.
    bool opaque;
    for (const auto& [n, p, x, y] :
         {std::array{0, 0, 0, 0}, std::array{255, 255, 15, 15}, std::array{256, 0, 31, 3}, std::array{351, 95, 17, 30}})
        EXPECT_EQ(stored(n, x, y, opaque), (p + x + y) & 15) << n;
}

TEST_F(PatternTest, TransparentColourZeroKeepsPlanesAndMasksNonZero) {
    BfntLayout s;
    s.last = 1;
    ASSERT_EQ(load(bfnt(s)), 2);
    for (int n = 0; n < 2; ++n)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool opaque;
                const int c = stored(n, x, y, opaque);
                ASSERT_EQ(c, (n + x + y) & 15);
                ASSERT_EQ(opaque, c != 0);
            }
}

TEST_F(PatternTest, ExtensionRecordGivesTheTransparentColour) {
    BfntLayout s;
    // A record of another type (length 6, next length 6 in its last word),
    // then type 10h with colour 5 in byte 3 (length 6, next length 0).
    s.ext = {0x22, 0x0F, 0x0F, 0x0F, 0x06, 0x00, 0x10, 0x00, 0x00, 0xF5, 0x00, 0x00};
    // The first record has 0Fh where a type 10h record keeps its colour, so a loader that ignored
    // the type would take 15. In the second, F5h has to count as 5, its lower half.
    s.first_record = 6;
    ASSERT_EQ(load(bfnt(s)), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool opaque;
            const int c = stored(0, x, y, opaque);
            const int file = (x + y) & 15;
            // Colour 0 is opaque here, since the record moves transparency to 5. Transparent
            // pixels are stored as 0 in the colour planes.
            ASSERT_EQ(opaque, file != 5);
            ASSERT_EQ(c, file == 5 ? 0 : file);
        }
}

TEST_F(PatternTest, PaletteEntriesTurnIntoRedGreenBlue) {
    BfntLayout s;
    s.palette = true;
    // Puts the default palette on the hardware, with red 0 in entry 0. The file has F0h there, so
    // the last check would notice a load that wrote to the hardware.
    palette_reset();
    ASSERT_EQ(load(bfnt(s)), 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(current_palette[i][0], uint8_t(0xF0 - i * 16));
        EXPECT_EQ(current_palette[i][1], uint8_t(i * 0x11));
        EXPECT_EQ(current_palette[i][2], uint8_t(i << 4));
    }
    // Not shown until applied.
    EXPECT_EQ(machine.palette().entry(0).red, 0);
}

TEST_F(PatternTest, UnusableFilesAreRefusedAndLeaveTheBank) {
    struct Case {
        const char* what;
        BfntLayout layout;
        int16_t result;
    };
    // Each layout starts as a three-pattern file and gets one kind of damage, so a refusal can be
    // put down to that change.
    auto varied = [](auto change) {
        BfntLayout s;
        s.last = 2;
        change(s);
        return s;
    };
    // In the chain case the record's last word announces 9 more bytes where the block has ended.
    // The short palette file has 208 bytes before the cut and 68 after it, which leaves 36 of the
    // 48 palette bytes.
    const Case cases[] = {
        {"font format", varied([](BfntLayout& s) { s.format = 0; }), ERR_BAD_FORMAT},
        {"last below first", varied([](BfntLayout& s) { s.first = 5, s.last = 4; }), ERR_BAD_FORMAT},
        {"width 12", varied([](BfntLayout& s) { s.width = 12; }), ERR_BAD_FORMAT},
        {"width 0", varied([](BfntLayout& s) { s.width = 0; }), ERR_BAD_FORMAT},
        {"height 0", varied([](BfntLayout& s) { s.height = 0; }), ERR_BAD_FORMAT},
        {"height 256", varied([](BfntLayout& s) { s.height = 256; }), ERR_BAD_FORMAT},
        {"chain past the block", varied([](BfntLayout& s) { s.ext = {0x10, 0, 0, 5, 9, 0}, s.first_record = 6; }),
         ERR_BAD_FORMAT},
        {"first record too long", varied([](BfntLayout& s) {
             s.ext = {0x10, 0, 0, 5}, s.first_record = 7;
         }),
         ERR_BAD_FORMAT},
        {"record of one byte", varied([](BfntLayout& s) {
             s.ext = {0x22, 0}, s.first_record = 1;
         }),
         ERR_BAD_FORMAT},
        {"short pattern data", varied([](BfntLayout& s) { s.data_cut = 1; }), ERR_BAD_FORMAT},
        {"short palette", varied([](BfntLayout& s) { s.palette = true, s.last = 0, s.data_cut = 140; }),
         ERR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        // The short data case leaves two patterns in the bank, so without a reset the next case
        // could not expect a count of 0.
        graphics_reset();
        renew_heap();
        const uint16_t bottom = heap_bottom;
        const int16_t r = load(bfnt(c.layout));
        EXPECT_EQ(r, c.result) << c.what;
        // This holds even when patterns stay loaded, so their blocks must not move heap_bottom.
        EXPECT_EQ(heap_bottom, bottom) << c.what;  // scratch given back
        if (c.layout.data_cut == 1) {
            EXPECT_EQ(pattern_count, 2) << c.what;  // the whole patterns before stay
        } else {
            EXPECT_EQ(pattern_count, 0) << c.what;
        }
    }
    std::vector<uint8_t> wrong_magic = bfnt(BfntLayout{});
    wrong_magic[4] = 0;
    EXPECT_EQ(load(wrong_magic), ERR_BAD_FORMAT);
    // 20 bytes are fewer than the 32-byte header.
    EXPECT_EQ(load(std::vector<uint8_t>(20, 'B')), ERR_BAD_FORMAT);
    EXPECT_EQ(pattern_file_load("/nonexistent/zoltrax/none.bft"), ERR_FILE_MISSING);
}

TEST_F(PatternTest, FileHandlesAreClosedOnEveryPath) {
    BfntLayout bad;
    bad.format = 0;
    // A DOS process has 20 file handles by default, so a handle kept by each refused load would
    // run out well before 40.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(load(bfnt(bad)), ERR_BAD_FORMAT) << i;
    ASSERT_EQ(load(bfnt(BfntLayout{})), 1);
}

TEST_F(PatternTest, BankFullGivesBackTheBlock) {
    BfntLayout s;
    // Asks for 601 patterns, more than the bank has slots. Those loaded before it is full stay.
    s.last = 600;
    EXPECT_EQ(load(bfnt(s)), ERR_BAD_PATTERN);
    EXPECT_EQ(pattern_count, PATTERN_LIMIT);
    // Freeing everything gives all memory back.
    pattern_free_range(0, 1000);
    EXPECT_EQ(pattern_count, 0);
    // Equal marks show that the block of the pattern that found no slot was given back as well.
    EXPECT_EQ(heap_lowest, heap_top);
}

TEST_F(PatternTest, NumberingAfterFrees) {
    BfntLayout s;
    s.last = 9;
    ASSERT_EQ(load(bfnt(s)), 10);
    struct Step {
        uint16_t free;
        int16_t result;
        uint16_t count_after;
    };
    // Freeing inside the bank leaves a hole and the count; freeing the last pattern lowers the
    // count past the holes below it. With 7 already free, freeing 8 takes the count from 9 to 7,
    // and freeing 6 then passes hole 5. A free slot or a number beyond the count is refused.
    const Step steps[] = {{5, 0, 10}, {5, ERR_BAD_PATTERN, 10}, {9, 0, 9}, {7, 0, 9}, {8, 0, 7},
                          {6, 0, 5},  {12, ERR_BAD_PATTERN, 5}};
    for (const Step& st : steps) {
        EXPECT_EQ(pattern_free(st.free), st.result) << st.free;
        EXPECT_EQ(pattern_count, st.count_after) << st.free;
    }
    // A new load goes on at pattern_count, not into the lower free slot.
    s.last = 0;
    ASSERT_EQ(load(bfnt(s)), 1);
    EXPECT_NE(pattern_size[5], 0);
    EXPECT_EQ(pattern_count, 6);
    pattern_free_range(2, 1000);
    EXPECT_EQ(pattern_count, 2);
    pattern_free_range(0, 1);
    EXPECT_EQ(pattern_count, 0);
    pattern_free_range(0, 5);  // empty bank: ends and does nothing
    EXPECT_EQ(pattern_count, 0);
}

// The range walk against pattern_free called for every number from first to
// last (last lowered to pattern_count - 1), on a bank with holes.
TEST_F(PatternTest, FreeRangeFreesWhatEachNumberFreedInTurn) {
    struct Range {
        int16_t first, last;
    };
    const Range ranges[] = {{0, 1000}, {2, 1000}, {3, 5},  {0, 0},   {9, 9}, {7, 3},    {12, 20},
                            {0, -1},   {4, -1},   {-1, 5}, {-1, -1}, {5, 5}, {6, 32767}};
    BfntLayout s;
    s.last = 9;
    for (const Range& range : ranges) {
        struct Bank {
            uint16_t size[PATTERN_LIMIT], segment[PATTERN_LIMIT], count, lowest;
        } bank[2];
        for (int way = 0; way < 2; ++way) {
            pattern_free_range(0, 1000);
            // Both ways must start on an equally fresh heap, or their segment numbers could not be
            // compared. The patterns are freed before this, while their heap still exists.
            renew_heap();
            ASSERT_EQ(load(bfnt(s)), 10);
            // The holes at 2 and 5 let ranges start on, end on, cross or consist of a free slot.
            pattern_free(2);
            pattern_free(5);
            if (way == 0) {
                int16_t last = range.last;
                // The comparison is signed, so -1 is not lowered. The loop then reads it as 65535,
                // and range 0..-1 frees the whole bank, while -1..5 frees nothing.
                if (!(last < int16_t(pattern_count))) last = int16_t(pattern_count - 1);
                // n is wider than 16 bits because a uint16_t could never pass 65535 and the loop
                // would not end.
                for (uint32_t n = uint16_t(range.first); n <= uint16_t(last); ++n) pattern_free(uint16_t(n));
            } else {
                pattern_free_range(range.first, range.last);
            }
            std::memcpy(bank[way].size, pattern_size, sizeof pattern_size);
            std::memcpy(bank[way].segment, pattern_segment, sizeof pattern_segment);
            bank[way].count = pattern_count;
            bank[way].lowest = heap_lowest;
        }
        EXPECT_EQ(std::memcmp(bank[0].size, bank[1].size, sizeof bank[0].size), 0) << range.first << ".." << range.last;
        EXPECT_EQ(std::memcmp(bank[0].segment, bank[1].segment, sizeof bank[0].segment), 0)
            << range.first << ".." << range.last;
        EXPECT_EQ(bank[0].count, bank[1].count) << range.first << ".." << range.last;
        EXPECT_EQ(bank[0].lowest, bank[1].lowest) << range.first << ".." << range.last;
    }
}

TEST_F(PatternTest, SlotSetReplacesAndRaisesTheCount) {
    const uint16_t a = mem_alloc(64), b = mem_alloc(64);
    // The refused call leaves block a with the caller, and the next line hands it over.
    EXPECT_EQ(pattern_slot_set(512, 0x0101, a), ERR_BAD_PATTERN);
    // The bank is empty, so setting slot 20 raises the count to 21 although slots 0 to 19 stay
    // free.
    EXPECT_EQ(pattern_slot_set(20, 0x0101, a), 0);
    EXPECT_EQ(pattern_count, 21);
    EXPECT_EQ(pattern_slot_set(20, 0x0102, b), 0);  // frees a
    EXPECT_EQ(pattern_segment[20], b);
    EXPECT_EQ(pattern_count, 21);
    EXPECT_EQ(mem_alloc(64), a);  // a's space is free again
}
