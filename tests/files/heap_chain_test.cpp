// The heap chain's walk that reads headers straight from RAM against the one
// that reads them through the bus, for every paragraph of heaps made by
// many takes and frees, below the plane windows and reaching into them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "files/heap.h"
#include "support/files_fixture.h"

namespace {

struct Heap {
    uint16_t start;
    uint16_t size;
};

class HeapChainTest : public FilesTest, public ::testing::WithParamInterface<Heap> {};

TEST_P(HeapChainTest, TheWalkStopsWhereTheBytewiseWalkStops) {
    const Heap heap = GetParam();
    mem_heap_init(heap.start, heap.size);
    std::mt19937 rng(heap.start);
    std::vector<uint16_t> taken;
    for (int round = 0; round < 400; ++round) {
        if (taken.empty() || rng() % 3 != 0) {
            if (const uint16_t seg = mem_alloc(uint16_t(1 + rng() % 200))) taken.push_back(seg);
        } else {
            const size_t k = rng() % taken.size();
            mem_free(taken[k]);
            taken.erase(taken.begin() + long(k));
        }
        if (round % 50 != 49) continue;
        for (uint32_t h = uint32_t(heap_lowest) - 2; h <= uint32_t(heap_top) + 1; ++h) {
            const ChainStop fast = chain_walk_to(uint16_t(h));
            const ChainStop exact = chain_walk_to_bytewise(uint16_t(h));
            ASSERT_EQ(fast.at, exact.at) << "paragraph " << h << ", round " << round;
            ASSERT_EQ(fast.below, exact.below) << "paragraph " << h << ", round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heaps, HeapChainTest,
                         ::testing::Values(Heap{0x1000, 0x6000}, Heap{0x3000, 0x7800}, Heap{0x9000, 0x2800}));

}  // namespace
