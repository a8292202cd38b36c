// The sharp scaler: nearest neighbour at a whole scale; at any other size
// every pixel of the picture keeps a block of its own colour, blended only
// with its neighbours at its edges; the rows a source row reaches are the
// rows that change with it. And where the fit puts the picture.
#include "host/display/sharp_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "host/display/screen_fit.h"

namespace {

constexpr int kWidth = 640, kHeight = 400;

std::vector<uint32_t> random_picture(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(size_t(kWidth) * kHeight);
    for (uint32_t& v : p) v = rng() & 0xFFFFFF;
    return p;
}

std::vector<uint32_t> scaled(const SharpScaler& s, const std::vector<uint32_t>& src) {
    std::vector<uint32_t> out(size_t(s.out_width()) * size_t(s.out_height()));
    s.scale_rows(src.data(), out.data(), 0, s.out_height());
    return out;
}

TEST(SharpScale, AtAWholeScaleIsNearestNeighbour) {
    const std::vector<uint32_t> src = random_picture(1);
    for (int k : {1, 2, 3, 4}) {
        const SharpScaler s(kWidth, kHeight, kWidth * k, kHeight * k);
        const std::vector<uint32_t> out = scaled(s, src);
        for (int y = 0; y < kHeight * k; ++y)
            for (int x = 0; x < kWidth * k; ++x)
                ASSERT_EQ(out[size_t(y) * size_t(kWidth * k) + size_t(x)], src[size_t(y / k) * kWidth + size_t(x / k)])
                    << "scale " << k << " at " << x << "," << y;
    }
}

// On 1366 x 768 the picture fits at 1229 x 768: each pixel of a picture of
// one white dot on black keeps whole output pixels of white, and the grey
// of its edges lies only on the lines next to them.
TEST(SharpScale, APixelStaysABlockWithBlendedEdgesOnly) {
    const SharpScaler s(kWidth, kHeight, 1229, 768);
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{321, 200}, std::pair{639, 399}, std::pair{77, 13}}) {
        std::vector<uint32_t> src(size_t(kWidth) * kHeight, 0);
        src[size_t(py) * kWidth + size_t(px)] = 0xFFFFFF;
        const std::vector<uint32_t> out = scaled(s, src);
        std::set<int> white_x, white_y, any_x, any_y;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1229; ++x) {
                const uint32_t v = out[size_t(y) * 1229 + size_t(x)];
                if (v == 0xFFFFFF) white_x.insert(x), white_y.insert(y);
                if (v != 0) any_x.insert(x), any_y.insert(y);
                // Grey, not coloured: the channels blend alike.
                ASSERT_TRUE((v & 0xFF) == ((v >> 8) & 0xFF) && (v & 0xFF) == (v >> 16)) << x << "," << y;
            }
        SCOPED_TRACE(testing::Message() << "dot at " << px << "," << py);
        ASSERT_FALSE(white_x.empty());
        EXPECT_EQ(*white_x.rbegin() - *white_x.begin() + 1, int(white_x.size()));  // one block
        EXPECT_EQ(*white_y.rbegin() - *white_y.begin() + 1, int(white_y.size()));
        EXPECT_LE(any_x.size(), white_x.size() + 2);  // at most one blended line each side
        EXPECT_LE(any_y.size(), white_y.size() + 2);
    }
}

// Rows scaled into a larger picture (a window's, rows a pitch apart) are
// the rows of the scaled picture, and nothing beside them is touched.
TEST(SharpScale, RowsIntoAWindowsPictureAreTheScaledRows) {
    const std::vector<uint32_t> src = random_picture(3);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    for (const auto& [w, h] :
         {std::pair{1229, 768}, std::pair{1280, 800}, std::pair{1280, 960}, std::pair{2560, 1600}}) {
        const SharpScaler s(kWidth, kHeight, w, h);
        const std::vector<uint32_t> whole = scaled(s, src);
        const size_t stride = size_t(w) + 7;
        const int first = h / 3, end = h / 3 + 5;
        std::vector<uint32_t> window(stride * size_t(end - first + 1), kUntouched);
        s.scale_rows_to(src.data(), window.data() + 3, stride, first, end);
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        for (int y = first; y < end; ++y)
            for (size_t x = 0; x < stride; ++x) {
                const uint32_t got = window[size_t(y - first) * stride + x];
                const bool inside = x >= 3 && x < size_t(w) + 3;
                ASSERT_EQ(got, inside ? whole[size_t(y) * size_t(w) + x - 3] : kUntouched) << x << "," << y;
            }
        for (size_t x = 0; x < stride; ++x) ASSERT_EQ(window[size_t(end - first) * stride + x], kUntouched);
    }
}

// At whole scales 2 to 4 the streaming path writes the rows the
// pixel-by-pixel path writes, and nothing beside them, in a window's
// picture aligned for it (whole runs of repeated rows and runs cut by the
// rows asked for) and, taking the other path, where it is not.
TEST(SharpScale, StreamedRowsAreThePixelByPixelRows) {
    const std::vector<uint32_t> src = random_picture(4);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    struct Case {
        int scale;
        size_t offset, extra;  // the picture's first pixel in the window, pixels past its rows' end
        bool streams;
    };
    const Case cases[] = {{2, 0, 0, true},  {2, 4, 12, true}, {3, 0, 4, true}, {4, 8, 0, true},
                          {2, 1, 3, false}, {2, 0, 3, false}, {3, 3, 1, false}};
    for (const Case& c : cases) {
        const int w = kWidth * c.scale, h = kHeight * c.scale;
        const SharpScaler streaming(kWidth, kHeight, w, h), exact(kWidth, kHeight, w, h, false);
        const size_t stride = c.offset + size_t(w) + c.extra;
        for (const auto& [first, end] : {std::pair{0, h}, std::pair{1, 2}, std::pair{h / 2 + 1, h / 2 + 9}}) {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", offset " << c.offset << ", extra " << c.extra
                                            << ", rows " << first << "-" << end);
            const size_t size = stride * size_t(end - first) + 4;
            std::vector<uint32_t> got_store(size + 4, kUntouched), want_store(size + 4, kUntouched);
            // Both pictures start 16-byte aligned, whatever the allocator gives.
            const auto aligned = [](std::vector<uint32_t>& v) {
                return v.data() + (16 - reinterpret_cast<uintptr_t>(v.data()) % 16) % 16 / sizeof(uint32_t);
            };
            uint32_t* got = aligned(got_store);
            uint32_t* want = aligned(want_store);
            ASSERT_EQ(streaming.streams_into(got + c.offset, stride), c.streams);
            ASSERT_FALSE(exact.streams_into(want + c.offset, stride));
            streaming.scale_rows_to(src.data(), got + c.offset, stride, first, end);
            exact.scale_rows_to(src.data(), want + c.offset, stride, first, end);
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(got[i], want[i]) << "pixel " << i;
        }
    }
}

// An area of the scaled picture, scaled into a window's picture on its
// own, is that area of the whole scaled picture, and nothing beside it is
// touched: the areas that 8-dot groups of the picture reach (streamed at a
// whole scale where aligned for it), and areas at any column.
TEST(SharpScale, AreasIntoAWindowsPictureAreTheScaledPixels) {
    const std::vector<uint32_t> src = random_picture(6);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    struct Area {
        int x, y, w, h;  // of the source picture
    };
    const Area areas[] = {{0, 0, 8, 1},     {8, 5, 16, 8}, {632, 392, 8, 8},
                          {0, 100, 640, 3}, {3, 7, 5, 2},  {317, 1, 1, 1}};
    for (const auto& [w, h] :
         {std::pair{1229, 768}, std::pair{1280, 800}, std::pair{1920, 1200}, std::pair{2560, 1600}}) {
        for (const bool streaming : {true, false}) {
            const SharpScaler s(kWidth, kHeight, w, h, streaming);
            const std::vector<uint32_t> whole = scaled(s, src);
            for (const Area& a : areas) {
                int first = 0, end = 0, first_col = 0, end_col = 0;
                s.rows_reached(a.y, a.y + a.h, first, end);
                s.columns_reached(a.x, a.x + a.w, first_col, end_col);
                SCOPED_TRACE(testing::Message() << w << "x" << h << (streaming ? " streaming" : "") << ", rows "
                                                << first << "-" << end << ", columns " << first_col << "-" << end_col);
                const size_t stride = size_t(end_col - first_col) + 8, offset = 4;
                std::vector<uint32_t> store(stride * size_t(end - first + 1) + 8, kUntouched);
                // 16-byte aligned, whatever the allocator gives.
                uint32_t* out =
                    store.data() + (16 - reinterpret_cast<uintptr_t>(store.data()) % 16) % 16 / sizeof(uint32_t);
                s.scale_area_to(src.data(), out + offset, stride, first, end, first_col, end_col);
                for (int y = first; y <= end; ++y)
                    for (size_t x = 0; x < stride; ++x) {
                        const bool inside = y < end && x >= offset && x < offset + size_t(end_col - first_col);
                        const uint32_t want =
                            inside ? whole[size_t(y) * size_t(w) + size_t(first_col) + x - offset] : kUntouched;
                        ASSERT_EQ(out[size_t(y - first) * stride + x], want) << x << "," << y;
                    }
            }
        }
    }
}

// The columns (and below, the rows) a changed part of the picture reaches
// are those whose pixels change with it, at a whole scale and not.
TEST(SharpScale, ColumnsReachedAreTheColumnsThatChange) {
    for (const auto& [w, h] : {std::pair{1229, 768}, std::pair{1280, 800}, std::pair{1920, 1200}}) {
        const SharpScaler s(kWidth, kHeight, w, h);
        const std::vector<uint32_t> before = random_picture(7);
        const std::vector<uint32_t> old_out = scaled(s, before);
        for (const auto& [first, end] :
             {std::pair{0, 1}, std::pair{17, 18}, std::pair{100, 140}, std::pair{639, 640}}) {
            std::vector<uint32_t> after = before;
            for (int y = 0; y < kHeight; ++y)
                for (int x = first; x < end; ++x) after[size_t(y) * kWidth + size_t(x)] ^= 0x808080;
            const std::vector<uint32_t> new_out = scaled(s, after);
            int reached_first = 0, reached_end = 0;
            s.columns_reached(first, end, reached_first, reached_end);
            for (int x = 0; x < w; ++x) {
                bool differs = false;
                for (int y = 0; y < h && !differs; ++y)
                    differs = old_out[size_t(y) * size_t(w) + size_t(x)] != new_out[size_t(y) * size_t(w) + size_t(x)];
                EXPECT_EQ(differs, x >= reached_first && x < reached_end)
                    << w << "x" << h << ", columns " << first << "-" << end << ", column " << x;
            }
        }
    }
}

TEST(SharpScale, RowsReachedAreTheRowsThatChange) {
    for (const auto& [w, h] : {std::pair{1229, 768}, std::pair{1280, 800}, std::pair{1920, 1200}}) {
        const SharpScaler s(kWidth, kHeight, w, h);
        const std::vector<uint32_t> before = random_picture(2);
        const std::vector<uint32_t> old_out = scaled(s, before);
        for (const auto& [first, end] :
             {std::pair{0, 1}, std::pair{17, 18}, std::pair{100, 140}, std::pair{399, 400}}) {
            std::vector<uint32_t> after = before;
            for (int y = first; y < end; ++y)
                for (int x = 0; x < kWidth; ++x) after[size_t(y) * kWidth + size_t(x)] ^= 0x808080;
            const std::vector<uint32_t> new_out = scaled(s, after);
            int reached_first = 0, reached_end = 0;
            s.rows_reached(first, end, reached_first, reached_end);
            for (int y = 0; y < h; ++y) {
                const long width = w;  // clang captures no structured binding in a lambda
                const auto row = [&](const std::vector<uint32_t>& p) { return p.begin() + long(y) * width; };
                const bool differs = !std::equal(row(old_out), row(old_out) + w, row(new_out));
                EXPECT_EQ(differs, y >= reached_first && y < reached_end)
                    << w << "x" << h << ", rows " << first << "-" << end << ", row " << y;
            }
        }
    }
}

TEST(ScreenFit, TheFitFillsTheHeightOrTheWidthCentred) {
    const struct {
        int sw, sh, pw, ph;
        PictureRect rect;
        bool too_much_black;
    } cases[] = {
        {1366, 768, 640, 400, {68, 0, 1229, 768}, true},    {1024, 768, 640, 400, {0, 64, 1024, 640}, true},
        {1280, 800, 640, 400, {0, 0, 1280, 800}, false},    {1920, 1080, 640, 400, {96, 0, 1728, 1080}, true},
        {2560, 1440, 640, 400, {128, 0, 2304, 1440}, true}, {1920, 1200, 640, 400, {0, 0, 1920, 1200}, false},
        {1366, 768, 640, 480, {171, 0, 1024, 768}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " picture " << c.pw << "x" << c.ph);
        const PictureRect r = fit_picture(c.sw, c.sh, c.pw, c.ph);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.w, c.rect.w);
        EXPECT_EQ(r.h, c.rect.h);
        EXPECT_EQ(whole_scale_leaves_too_much_black(c.sw, c.sh, c.pw, c.ph), c.too_much_black);
    }
}

// At a whole scale the picture is centred at the largest one that fits; a
// screen smaller than the picture gets the fit.
TEST(ScreenFit, TheWholeScaleIsTheLargestThatFitsCentred) {
    const struct {
        int sw, sh;
        PictureRect rect;
    } cases[] = {
        {640, 400, {0, 0, 640, 400}},      {1280, 800, {0, 0, 1280, 800}},   {1920, 1080, {320, 140, 1280, 800}},
        {1366, 768, {363, 184, 640, 400}}, {1300, 850, {10, 25, 1280, 800}}, {500, 400, {0, 43, 500, 313}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
        const PictureRect r = whole_scale_picture(c.sw, c.sh, kWidth, kHeight);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.w, c.rect.w);
        EXPECT_EQ(r.h, c.rect.h);
    }
}

}  // namespace
