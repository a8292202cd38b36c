/*
 * Drives the paragraph heap through allocations and frees, then reads its chain of headers back
 * from memory. Blocks are carved from the top downwards while the work area grows upwards from the
 * start; the two may meet but not overlap. chain() walks the headers, checks the invariants and
 * returns the blocks lowest first, so a test can call it just for its checks or look at single
 * blocks. The HeapTest fixture starts each test with an empty heap, and tests with several cases
 * set it up again for each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "files/result_codes.h"
#include "support/files_fixture.h"

namespace {

constexpr uint16_t START = 0x2000;
// START and SIZE count paragraphs of 16 bytes, so the heap covers segments 0x2000 to 0x2FFF.
constexpr uint16_t SIZE = 0x1000;

// A header as read from memory: word 0 is 1 for a used block, word 2 is the segment of the next
// header. The data begins one paragraph above the header.
struct Block {
    uint16_t header;
    uint16_t next;
    bool used;
};

// The chain from heap_lowest to heap_top, checked for the heap's invariants.
std::vector<Block> chain() {
    std::vector<Block> blocks;
    uint16_t lowest_free = 0;
    for (uint16_t h = heap_lowest; h < heap_top;) {
        const Block b{h, peekw(h, 2), peekw(h, 0) == 1};
        EXPECT_GT(b.next, h) << "chain does not climb at " << h;
        // EXPECT_GT lets the test go on, so without this break a link pointing back or to itself
        // would loop forever.
        if (b.next <= h) break;
        if (!blocks.empty()) {
            EXPECT_FALSE(!b.used && !blocks.back().used) << "free neighbours at " << h;
        }
        // The walk climbs, so the first free block met is the lowest. 0 stands for none, as it
        // does in first_free.
        if (!b.used && lowest_free == 0) lowest_free = h;
        blocks.push_back(b);
        h = b.next;
    }
    EXPECT_EQ(first_free, lowest_free);
    EXPECT_LE(heap_bottom, heap_lowest);
    return blocks;
}

class HeapTest : public FilesTest {
protected:
    HeapTest() { mem_heap_init(START, SIZE); }
};

TEST_F(HeapTest, RoundsToParagraphsWithOneHeader) {
    struct Case {
        uint16_t bytes;
        uint16_t paras;  // taken from the heap, header included
    };
    for (const Case c : {Case{1, 2}, Case{16, 2}, Case{17, 3}, Case{1024, 65}, Case{65535, 4097}}) {
        // Twice the usual size, because 65535 bytes take 4096 paragraphs and a header, one more
        // than SIZE.
        mem_heap_init(START, 0x2000);
        const uint16_t seg = mem_alloc(c.bytes);
        EXPECT_EQ(heap_top - heap_lowest, c.paras) << c.bytes << " bytes";
        EXPECT_EQ(seg, heap_lowest + 1);
        EXPECT_EQ(peekw(heap_lowest, 0), 1);
        EXPECT_EQ(peekw(heap_lowest, 2), heap_top);
    }
    mem_heap_init(START, SIZE);
    EXPECT_EQ(mem_alloc(0), 0);
    EXPECT_EQ(mem_alloc_para(0), 0);
    EXPECT_EQ(heap_lowest, heap_top);
}

TEST_F(HeapTest, CarvesDownwardsUntilTheWorkArea) {
    const uint16_t a = mem_alloc_para(0x100);
    const uint16_t b = mem_alloc_para(0x100);
    // The heap ends at 0x3000, so a is 0x2F00 with its header at 0x2EFF, and b follows at 0x2DFF.
    EXPECT_EQ(a, START + SIZE - 0x100);
    EXPECT_EQ(b, a - 0x101);
    ASSERT_GE(temp_alloc(16 * 0x100), 0);
    // What is left between the work area and the lowest block, less its header.
    const uint16_t room = uint16_t(heap_lowest - heap_bottom - 1);
    EXPECT_EQ(mem_alloc_para(uint16_t(room + 1)), 0);
    EXPECT_NE(mem_alloc_para(room), 0);
    EXPECT_EQ(heap_lowest, heap_bottom);
    chain();
}

TEST_F(HeapTest, FreeingTheLowestBlockGivesItsSpaceToTheWorkArea) {
    const uint16_t a = mem_alloc_para(0x10);
    const uint16_t b = mem_alloc_para(0x20);
    const uint16_t c = mem_alloc_para(0x30);
    mem_free(b);  // in the middle: stays a free block
    mem_free(c);  // the lowest: goes back, and the free block above it with it
    EXPECT_EQ(heap_lowest, a - 1);
    EXPECT_EQ(first_free, 0);
    // Asks for every paragraph between the two marks, which works only if the freed space really
    // went back.
    EXPECT_EQ(temp_alloc(uint32_t(heap_lowest - heap_bottom) * 16), START);
    EXPECT_EQ(heap_bottom, heap_lowest);
    chain();
}

TEST_F(HeapTest, ReusesTheLowerPartOfAFreedBlock) {
    mem_alloc_para(0x10);
    const uint16_t mid = mem_alloc_para(0x40);
    // Keeps mid from being the lowest block; otherwise freeing it would return its space to the
    // work area and leave no free block to reuse.
    mem_alloc_para(0x10);
    mem_free(mid);
    EXPECT_EQ(first_free, mid - 1);
    const uint16_t again = mem_alloc_para(0x20);
    EXPECT_EQ(again, mid);  // the lower part of the free block
    // The freed block spans 0x41 paragraphs with its header. The new one takes 0x21 of them, so
    // the remaining free part has its header at mid + 0x20.
    EXPECT_EQ(first_free, mid + 0x20);
    const auto blocks = chain();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FALSE(blocks[2].used);
    EXPECT_EQ(blocks[2].next - blocks[2].header, 0x41 - 0x21);
}

TEST_F(HeapTest, NeighboursMergeInEitherOrder) {
    // The two orders cover both merges: with the free block below when the lower goes first, with
    // the one above when the upper does.
    for (const bool lower_first : {true, false}) {
        mem_heap_init(START, SIZE);
        mem_alloc_para(0x10);
        const uint16_t upper = mem_alloc_para(0x10);
        const uint16_t lower = mem_alloc_para(0x10);
        mem_alloc_para(0x10);  // keeps the two off the bottom of the chain
        mem_free(lower_first ? lower : upper);
        mem_free(lower_first ? upper : lower);
        const auto blocks = chain();
        ASSERT_EQ(blocks.size(), 3u) << lower_first;
        EXPECT_EQ(blocks[1].header, lower - 1);
        EXPECT_FALSE(blocks[1].used);
        EXPECT_EQ(blocks[1].next, upper + 0x10);
        // The merged block takes an allocation as big as both together.
        EXPECT_EQ(mem_alloc_para(0x21), lower);
    }
}

TEST_F(HeapTest, AFreeBlockWithOneSpareParagraphIsGivenWhole) {
    struct Case {
        uint16_t ask;
        size_t blocks_after;  // 3 when given whole, 4 when split
    };
    // The free block spans 0x21 paragraphs. Asking for 0x1F uses 0x20, and the one left could hold
    // a header but no data, so it is handed over too. Asking for 0x1E leaves two, enough for a
    // free block.
    for (const Case c : {Case{0x1F, 3}, Case{0x1E, 4}, Case{0x20, 3}}) {
        mem_heap_init(START, SIZE);
        mem_alloc_para(0x10);
        const uint16_t mid = mem_alloc_para(0x20);
        mem_alloc_para(0x10);
        mem_free(mid);
        EXPECT_EQ(mem_alloc_para(c.ask), mid) << c.ask;
        EXPECT_EQ(chain().size(), c.blocks_after) << c.ask;
    }
}

TEST_F(HeapTest, WorkAreaStopsAtTheLowestBlock) {
    mem_alloc_para(SIZE - 0x101);  // leaves 0x100 paragraphs in the middle
    EXPECT_EQ(temp_alloc(0), START);
    EXPECT_EQ(heap_bottom, START);
    const int32_t first = temp_alloc(0x80 * 16);
    EXPECT_EQ(first, START);
    // The extra byte rounds up to 0x81 paragraphs, but only 0x80 are left. The failure must not
    // move heap_bottom.
    EXPECT_EQ(temp_alloc(0x80 * 16 + 1), ERR_NO_MEMORY);  // one paragraph too many
    EXPECT_EQ(heap_bottom, START + 0x80);
    const int32_t second = temp_alloc(0x80 * 16);
    EXPECT_EQ(second, START + 0x80);
    EXPECT_EQ(heap_bottom, heap_lowest);
    EXPECT_EQ(mem_alloc_para(1), 0);
    temp_free(uint16_t(second));
    temp_free(uint16_t(first));
    EXPECT_EQ(heap_bottom, START);
    // Taking this segment as the new heap_bottom would raise it, and a free may only lower it.
    temp_free(START + 0x200);  // above the work area: ignored
    EXPECT_EQ(heap_bottom, START);
}

TEST_F(HeapTest, SegmentsThatAreNoAllocatedBlockAreIgnored) {
    const uint16_t a = mem_alloc_para(0x10);
    const uint16_t b = mem_alloc_para(0x10);
    mem_alloc_para(0x10);
    mem_free(b);
    // For a + 5 the header would be at a + 4, inside a's data. The 1 there must not be enough; the
    // paragraph has to be on the chain.
    pokew(a + 4, 0, 1);  // data that looks like a used header
    const auto before = chain();
    // b is freed a second time here, and START + SIZE + 1 would have its header exactly at
    // heap_top, where the chain ends.
    for (const uint16_t s :
         {uint16_t(0), uint16_t(START), b, uint16_t(a + 5), uint16_t(START + SIZE + 1), uint16_t(0xFFFF)})
        mem_free(s);
    const auto after = chain();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].header, after[i].header);
        EXPECT_EQ(before[i].used, after[i].used);
    }
}

TEST_F(HeapTest, ManyBlocksFreedInAMixedOrderLeaveAnEmptyHeap) {
    std::vector<uint16_t> segs;
    for (uint16_t i = 1; i <= 12; ++i) segs.push_back(mem_alloc_para(uint16_t(i * 3)));
    // Freeing 11, the lowest block, moves heap_lowest up to 10. When 10 goes later, 9 is already
    // free and goes with it, so the chain then begins at 8.
    for (size_t k : {5u, 1u, 9u, 2u, 11u, 0u, 7u, 3u, 10u, 4u, 8u, 6u}) {
        mem_free(segs[k]);
        chain();
    }
    EXPECT_EQ(heap_lowest, heap_top);
    EXPECT_EQ(first_free, 0);
}

TEST_F(FilesTest, HeapFromDosTakesTheLargestBlock) {
    const uint16_t seg = mem_heap_from_dos();
    ASSERT_NE(seg, 0);
    EXPECT_EQ(heap_start, seg);
    EXPECT_GT(heap_top - heap_start, 0x1000);
    Regs r;
    // Function 48h asks DOS for BX paragraphs, here the smallest possible request.
    r.ax = 0x4800;
    r.bx = 1;
    int86(0x21, r);
    EXPECT_TRUE(r.carry) << "DOS still had memory after the heap took its largest block";
    // Without a heap, the first allocation takes one from DOS.
    mem_heap_init(0, 0);
    // The fixture's machine has no memory left to give, so the first allocation is tried on a new
    // one.
    pc98::DosMachine fresh;
    EXPECT_NE(mem_alloc(100), 0);
    EXPECT_NE(heap_start, 0);
}

}  // namespace
