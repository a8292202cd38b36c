// The PNG made without a compression library reads back through libpng as
// the same pixels, for pictures that take one stored block and many.
#include <gtest/gtest.h>
#include <png.h>

#include <random>
#include <vector>

#include "host/monitor/png_stored.h"

namespace {

// A picture's size in pixels. With random 24-bit colours, 640 x 400 needs 768000 bytes, far more
// than the 65535 a stored deflate block can hold, while the two small sizes fit in one.
struct Size {
    int width, height;
};

TEST(PngStored, ReadsBackAsTheSamePixels) {
    std::mt19937 rng(5);
    for (const Size s : {Size{1, 1}, Size{3, 2}, Size{640, 400}}) {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        std::vector<uint32_t> pixels(size_t(s.width * s.height));
        // The top byte stays zero because the comparison below rebuilds 24 bits.
        for (uint32_t& p : pixels) p = rng() & 0xFFFFFF;
        const std::vector<uint8_t> file = png_stored(pixels.data(), s.width, s.height);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
        EXPECT_EQ(int(image.width), s.width);
        EXPECT_EQ(int(image.height), s.height);
        // Set between the two read calls: the format decides both the buffer size computed next
        // and the layout libpng writes.
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Red is the high byte: 0x12, 0x34, 0x56 become 0x123456.
            const uint32_t got = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
            ASSERT_EQ(got, pixels[i]) << "pixel " << i;
        }
    }
}

}  // namespace
