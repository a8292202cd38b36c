// The game's picture (640 x 400, raw 8-bit RGB) fitted to a screen the way
// the window fits it: the sharp scaler, centred on black. Prints the
// picture's place on the screen: X Y WIDTH HEIGHT.
//   picture_fit SCREEN_WIDTH SCREEN_HEIGHT PICTURE.rgb SCREEN.rgb
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/display/compose.h"
#include "host/display/screen_fit.h"
#include "host/display/sharp_scale.h"

// Scales the whole picture into a buffer of the fitted size, then copies that into a black screen
// buffer. Returns 2 for a wrong argument count and 1 for a picture of the wrong size, both before
// SCREEN.rgb is opened.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: picture_fit SCREEN_WIDTH SCREEN_HEIGHT PICTURE.rgb SCREEN.rgb\n");
        return 2;
    }
    const int sw = std::atoi(argv[1]), sh = std::atoi(argv[2]);
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t pixels = size_t(kComposeWidth) * kComposeHeight;
    if (rgb.size() != 3 * pixels) {
        std::fprintf(stderr, "picture_fit: %s holds %zu bytes, not %zu\n", argv[3], rgb.size(), 3 * pixels);
        return 1;
    }
    std::vector<uint32_t> picture;
    picture.reserve(pixels);
    // The exact size check above keeps i + 2 inside the buffer. Red goes highest, so bytes 12h 34h
    // 56h become 123456h, the order the copy loop takes apart again.
    for (size_t i = 0; i < rgb.size(); i += 3)
        picture.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    const PictureRect r = fit_picture(sw, sh, kComposeWidth, kComposeHeight);
    const SharpScaler scaler(kComposeWidth, kComposeHeight, r.w, r.h);
    std::vector<uint32_t> fitted(size_t(r.w) * size_t(r.h));
    scaler.scale_rows(picture.data(), fitted.data(), 0, r.h);
    std::vector<unsigned char> screen(3 * size_t(sw) * size_t(sh), 0);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const uint32_t v = fitted[size_t(y) * size_t(r.w) + size_t(x)];
            // The two buffers have different row lengths, r.w and sw. On a screen 800 wide with
            // r.x 80 and r.y 0, the picture's first pixel lands at byte 3 * 80 = 240; pixels
            // outside the rectangle keep their zero fill.
            unsigned char* p = &screen[3 * (size_t(r.y + y) * size_t(sw) + size_t(r.x + x))];
            p[0] = (unsigned char)(v >> 16);
            p[1] = (unsigned char)(v >> 8);
            p[2] = (unsigned char)v;
        }
    std::ofstream(argv[4], std::ios::binary)
        .write(reinterpret_cast<const char*>(screen.data()), std::streamsize(screen.size()));
    std::printf("%d %d %d %d\n", r.x, r.y, r.w, r.h);
    return 0;
}
