// Squares looked up four at a time and one at a time against the table:
// found[i] = table[numbers[i]], and false exactly when one of them is null.
#include "graphics/square_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using LookUpFn = bool (*)(const uint8_t**, const uint8_t* const*, const int*, int);

TEST(SquareLookup, WideAndNarrowAreTheTablesEntries) {
    std::mt19937 rng(40);
    std::vector<uint8_t> squares(64);
    std::vector<const uint8_t*> table(512);
    for (size_t n = 0; n < table.size(); ++n) table[n] = n % 7 == 3 ? nullptr : &squares[n % squares.size()];
    for (int count : {0, 1, 3, 4, 5, 8, 9, 13, 40})
        // A square found in the table, the last or an early one missing.
        for (int missing : {-1, count - 1, count / 3}) {
            if (count == 0 && missing >= 0) continue;
            SCOPED_TRACE(testing::Message() << count << " squares, missing " << missing);
            std::vector<int> numbers(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                do numbers[size_t(i)] = int(rng() % table.size());
                while ((table[size_t(numbers[size_t(i)])] == nullptr) != (i == missing));
            }
            for (LookUpFn look_up : {LookUpFn(look_up_squares), LookUpFn(look_up_squares_narrow)}) {
                std::vector<const uint8_t*> found(size_t(count) + 1, nullptr);
                const bool all = look_up(found.data(), table.data(), numbers.data(), count);
                EXPECT_EQ(all, missing < 0);
                if (!all) continue;
                for (int i = 0; i < count; ++i) EXPECT_EQ(found[size_t(i)], table[size_t(numbers[size_t(i)])]) << i;
            }
        }
}

}  // namespace
