/*
 * Draws shapes on a cleared page and compares the painted pixels with sets worked out by other
 * means. The fixture's draw sets up the charger, runs a primitive and turns page 0 into one flag
 * per pixel, while rect builds the expected set for plain boxes. Where the exact pixels are not
 * fixed, the tests check distance, symmetry or pixel counts instead. The last test steps polygon
 * edges without drawing.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "graphics/primitives.h"
#include "graphics_fixture.h"

class PrimitivesTest : public GraphicsTest {
protected:
    PrimitivesTest() { fill_page(0, 0); }

    // Draws with the charger in colour 6 and gives the set pixels of page 0.
    std::vector<bool> draw(const std::function<void()>& f) {
        // Clears the page for every call, so one test can draw many shapes without seeing the
        // earlier ones.
        fill_page(0, 0);
        charger_set_colour(CHARGER_RMW, 6);
        f();
        charger_off();
        std::vector<bool> set(640 * 400);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                const int c = pixel(0, x, y);
                // Colour 6 needs planes 1 and 2 set and planes 0 and 3 clear, so a plane painted
                // wrongly gives some other number.
                EXPECT_TRUE(c == 0 || c == 6);
                set[y * 640 + x] = c == 6;
            }
        return set;
    }
    // Both corners are included. Nothing is clipped or swapped here, so callers pass corners on
    // the page, the upper left one first.
    static std::vector<bool> rect(int x1, int y1, int x2, int y2) {
        std::vector<bool> set(640 * 400);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set[y * 640 + x] = true;
        return set;
    }
    static int count(const std::vector<bool>& v) { return int(std::count(v.begin(), v.end(), true)); }
};

TEST_F(PrimitivesTest, HorizontalLinesClipToThePage) {
    struct Case {
        int x1, x2, y;
        int from, to;  // painted columns; from > to: nothing
    };
    // Among the cases are ends in reverse order (300 to 17), a line across a byte border (15 to
    // 16), one that fills two whole bytes (16 to 31), and lines wholly off the page.
    const Case cases[] = {
        {-20, 700, 10, 0, 639}, {-20, -5, 10, 1, 0}, {5, 9, 400, 1, 0}, {5, 9, -1, 1, 0},    {300, 17, 399, 17, 300},
        {15, 16, 0, 15, 16},    {16, 31, 5, 16, 31}, {3, 3, 7, 3, 3},   {640, 900, 3, 1, 0}, {-1, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        const auto got = draw([&] { hline_draw(c.x1, c.x2, c.y); });
        // An off-page y would index outside the set in rect, so such cases compare with an empty
        // set.
        EXPECT_EQ(got, c.from <= c.to ? rect(c.from, c.y, c.to, c.y) : std::vector<bool>(640 * 400))
            << c.x1 << ".." << c.x2 << " @" << c.y;
    }
}

TEST_F(PrimitivesTest, BoxesTakeCornersInEitherOrderAndClip) {
    EXPECT_EQ(draw([] { box_fill(100, 50, 10, 20); }), rect(10, 20, 100, 50));
    EXPECT_EQ(draw([] { box_fill(-5, 390, 700, 1000); }), rect(0, 390, 639, 399));
    EXPECT_EQ(count(draw([] { box_fill(5, -30, 40, -1); })), 0);
}

TEST_F(PrimitivesTest, RoundBoxClampsTheRadiusAndIsSymmetric) {
    // Radius 0 cuts nothing and leaves the plain box.
    EXPECT_EQ(draw([] { round_box_fill(10, 10, 60, 40, 0); }), rect(10, 10, 60, 40));
    // Radius above half the smaller side is that half.
    EXPECT_EQ(draw([] { round_box_fill(10, 10, 60, 40, 200); }), draw([] { round_box_fill(60, 40, 10, 10, 15); }));
    const auto box = draw([] { round_box_fill(100, 100, 180, 150, 12); });
    EXPECT_FALSE(box[100 * 640 + 100]);  // the corner is cut
    // The middles of the left and top edges still reach the full box.
    EXPECT_TRUE(box[125 * 640 + 100]);
    EXPECT_TRUE(box[100 * 640 + 140]);
    for (int y = 100; y <= 150; ++y)
        for (int x = 100; x <= 180; ++x) {
            // Mirrored columns add up to 100 + 180 = 280 and mirrored lines to 100 + 150 = 250.
            ASSERT_EQ(box[y * 640 + x], box[y * 640 + (280 - x)]) << x << "," << y;
            ASSERT_EQ(box[y * 640 + x], box[(250 - y) * 640 + x]) << x << "," << y;
        }
    EXPECT_LT(count(box), count(rect(100, 100, 180, 150)));
}

TEST_F(PrimitivesTest, LinesSetOnePixelPerStepCloseToTheTrueLine) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{10, 10, 200, 50}, {200, 50, 10, 10},  {30, 300, 40, 20},
                          {5, 100, 105, 0},  {600, 5, 600, 395}, {0, 399, 639, 0}};
    for (const Case& c : cases) {
        // The first two cases are the same line drawn from either end.
        const auto got = draw([&] { line_draw(c.x1, c.y1, c.x2, c.y2); });
        const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
        // The longer axis gives one pixel per step and both ends count: 190 columns by 40 lines
        // make 191 pixels.
        EXPECT_EQ(count(got), std::max(dx, dy) + 1) << c.x1 << "," << c.y1;
        EXPECT_TRUE(got[c.y1 * 640 + c.x1]);
        EXPECT_TRUE(got[c.y2 * 640 + c.x2]);
        const double len = std::hypot(double(dx), double(dy));
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                if (got[y * 640 + x]) {
                    // The cross product with the line's direction, divided by its length, is the
                    // distance from the line at a right angle. No case has length 0, which would
                    // divide by zero.
                    const double dist =
                        std::abs(double(c.y2 - c.y1) * (x - c.x1) - double(c.x2 - c.x1) * (y - c.y1)) / len;
                    ASSERT_LE(dist, 1.0) << x << "," << y;
                }
    }
}

TEST_F(PrimitivesTest, LinesClipAgainstThePage) {
    // Clipped, the line still runs from the top line to the bottom line and
    // keeps close to the unclipped line.
    const auto clipped = draw([] { line_draw(-100, -100, 700, 500); });
    int top_hits = 0, bottom_hits = 0;
    for (int x = 0; x < 640; ++x) top_hits += clipped[x], bottom_hits += clipped[399 * 640 + x];
    EXPECT_GE(top_hits, 1);
    EXPECT_GE(bottom_hits, 1);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (clipped[y * 640 + x]) {
                // The full line runs 800 across and 600 down, so its length is 1000. The limit is
                // half a pixel wider than for unclipped lines.
                ASSERT_LE(std::abs(600.0 * (x + 100) - 800.0 * (y + 100)) / 1000.0, 1.5);
            }
    // The line enters the page near x = 33 and leaves near x = 565, about 533 columns, so 500
    // pixels is a cautious lower bound.
    EXPECT_GE(count(clipped), 500);
    // Both ends lie left of the page here and above it in the next line, so nothing may be
    // painted.
    EXPECT_EQ(count(draw([] { line_draw(-10, 5, -1, 300); })), 0);
    EXPECT_EQ(count(draw([] { line_draw(700, -20, 900, -5); })), 0);
    EXPECT_EQ(draw([] { line_draw(320, -400, 320, 800); }), rect(320, 0, 320, 399));
    EXPECT_EQ(draw([] { line_draw(-50, 7, 1000, 7); }), rect(0, 7, 639, 7));
}

TEST_F(PrimitivesTest, SinglePointsAndDegenerateShapes) {
    EXPECT_EQ(draw([] { line_draw(5, 5, 5, 5); }), rect(5, 5, 5, 5));
    // One point counts as a polygon of one pixel, and a count of 0 draws nothing.
    const Point one[1] = {{5, 5}};
    EXPECT_EQ(draw([&] { convex_polygon_fill(one, 1); }), rect(5, 5, 5, 5));
    EXPECT_EQ(count(draw([&] { convex_polygon_fill(one, 0); })), 0);
    // Three points on one line: one span between the third and the second point.
    const Point flat[3] = {{40, 9}, {70, 9}, {20, 9}};
    EXPECT_EQ(draw([&] { triangle_fill(flat); }), rect(20, 9, 70, 9));
}

TEST_F(PrimitivesTest, PolygonsFillTheirEdgesInclusively) {
    const Point square[4] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    // The right and bottom edges are painted too, which makes 41 by 31 pixels.
    EXPECT_EQ(draw([&] { convex_polygon_fill(square, 4); }), rect(10, 10, 50, 40));
    // The same square starting from another corner, listed the other way round.
    const Point turned[4] = {{50, 40}, {50, 10}, {10, 10}, {10, 40}};
    EXPECT_EQ(draw([&] { convex_polygon_fill(turned, 4); }), rect(10, 10, 50, 40));

    // A right triangle with a 45-degree side: line y spans 10 .. 10 + (y - 10).
    std::vector<bool> stair(640 * 400);
    for (int y = 10; y <= 20; ++y)
        for (int x = 10; x <= y; ++x) stair[y * 640 + x] = true;
    for (const auto& order :
         {std::array<Point, 3>{{{10, 10}, {10, 20}, {20, 20}}}, std::array<Point, 3>{{{20, 20}, {10, 10}, {10, 20}}},
          std::array<Point, 3>{{{10, 20}, {20, 20}, {10, 10}}}}) {
        // The result must not depend on which vertex comes first, and both fill routines must
        // agree to the pixel.
        EXPECT_EQ(draw([&] { triangle_fill(order.data()); }), stair);
        EXPECT_EQ(draw([&] { convex_polygon_fill(order.data(), 3); }), stair);
    }
}

TEST_F(PrimitivesTest, TriangleWithAMiddleVertexFollowsBothLowerEdges) {
    const Point tri[3] = {{100, 0}, {0, 100}, {150, 200}};
    const auto got = draw([&] { triangle_fill(tri); });
    for (int y = 0; y <= 200; ++y) {
        // These start values cannot pass the checks below, so a line without pixels fails.
        int lo = 640, hi = -1;
        for (int x = 0; x < 640; ++x)
            if (got[y * 640 + x]) lo = std::min(lo, x), hi = std::max(hi, x);
        // Exact edge columns, rounded as the 16.16 stepper does (start at one half).
        const double left = y <= 100 ? 100.0 - y : (y - 100) * 1.5;
        const double right = 100.0 + y * 0.25;
        EXPECT_NEAR(lo, left, 1.0) << y;
        EXPECT_NEAR(hi, right, 1.0) << y;
        for (int x = lo; x <= hi; ++x) ASSERT_TRUE(got[y * 640 + x]) << x << "," << y;
    }
}

// The edge stepper is one 16.16 signed division rounded towards zero, with
// a half-pixel start, so an edge and its mirror image step alike.
TEST(EdgeStepper, MirroredEdgesStepAlike) {
    const struct {
        int x0, x1, dy;
        std::vector<int> xs;  // x after each step
    } cases[] = {
        {10, 9, 6, {10, 10, 10, 9, 9, 9}},      // 9.5 on line 3 stays at 10 ...
        {10, 11, 6, {10, 10, 10, 11, 11, 11}},  // ... as 10.5 stays at 10
        {0, -6, 6, {-1, -2, -3, -4, -5, -6}},
        {5, 5, 0, {5, 5}},     // no height: taken as one line
        {0, -7, 2, {-3, -7}},  // -3.5 rounds up to -3
        {100, 40, 3, {80, 60, 40}},
    };
    for (const auto& c : cases) {
        EdgeStepper e;
        edge_setup(e, c.x0, c.x1, c.dy);
        std::vector<int> xs;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // x is read after the step, so the first value belongs to one step past x0 and the
            // last of dy steps reaches x1.
            edge_step(e);
            xs.push_back(e.x);
        }
        EXPECT_EQ(xs, c.xs) << c.x0 << " -> " << c.x1 << " over " << c.dy;
    }
}
