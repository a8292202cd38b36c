/*
 * Checks the arctangent table and the angle function, where 256 units make a full circle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/vector_angle.h"

TEST(VectorAngle, TableIsTheRoundedArctangent) {
    for (int i = 0; i < 256; ++i) EXPECT_EQ(ATAN_TABLE[i], int(std::lround(std::atan(i / 256.0) * 128.0 / M_PI))) << i;
}

TEST(VectorAngle, Directions) {
    struct Case {
        int a, b, angle;
    };
    // Angle 0 points along positive b, 64 along positive a. For (50, 100), atan(0.5) * 128 / pi is
    // 18.9, hence 19.
    const Case cases[] = {
        {0, 5, 0},    {5, 0, 64},          {0, -5, 128},     {-5, 0, 192},    {3, 3, 32},     {-3, -3, 160},
        {0, 0, 0},    {50, 100, 19},       {-50, 100, 237},  {50, -100, 109}, {100, 50, 45},  {3, -3, 96},
        {-3, 3, 224}, {32767, -32768, 96}, {-32768, 0, 192}, {1, 32767, 0},   {32767, 1, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(vector_angle(c.a, c.b), c.angle) << c.a << "," << c.b;
}
