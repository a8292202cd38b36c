// The features the vector paths are chosen by, read from the C library's
// loader, are those the processor answers when asked.
#include <gtest/gtest.h>

#include "machine/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
TEST(CpuFeatures, TheLoadersAnswersAreTheProcessors) {
    EXPECT_EQ(pc98::cpu_has_sse2, pc98::cpu_asked_sse2());
    EXPECT_EQ(pc98::cpu_has_sse41, pc98::cpu_asked_sse41());
    EXPECT_EQ(pc98::cpu_has_avx2, pc98::cpu_asked_avx2());
    EXPECT_EQ(pc98::cpu_has_avx512f, pc98::cpu_asked_avx512f());
    EXPECT_EQ(pc98::cpu_has_pclmul, pc98::cpu_asked_pclmul());
    EXPECT_EQ(pc98::cpu_has_vpclmulqdq, pc98::cpu_asked_vpclmulqdq());
}
#endif
