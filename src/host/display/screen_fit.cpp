/*
 * Works out in integers how large the picture is shown and where it lies, for a window or a whole
 * screen. The functions keep no state, and picture sizes must be above zero because they are
 * divisors.
 */
#include "host/display/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace {

// Room left for a window manager's frame: a title bar and the borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

int largest_scale(int width, int height, int picture_width, int picture_height) {
    // Division rounds down, and the smaller direction decides: 640 x 400 on 1920 x 1080 gives
    // min(3, 2) = 2. The floor of 1 holds even where the picture does not fit.
    return std::max(1, std::min(width / picture_width, height / picture_height));
}

}  // namespace

ScaleChoice choose_scale(int asked, int usable_width, int usable_height, int picture_width, int picture_height) {
    const int fits =
        largest_scale(usable_width - kFrameWidth, usable_height - kFrameHeight, picture_width, picture_height);
    if (asked == 0) return {fits, {}};
    if (asked <= fits) return {asked, {}};
    return {fits, "--scale=" + std::to_string(asked) + " makes a window larger than the screen's usable " +
                      std::to_string(usable_width) + " x " + std::to_string(usable_height) + "; scale " +
                      std::to_string(fits) + " is used"};
}

PictureRect fit_picture(int screen_width, int screen_height, int picture_width, int picture_height) {
    // The picture's width at the screen's height, rounded to the nearest
    // pixel; if that is too wide, its height at the screen's width.
    int w = int((int64_t(screen_height) * picture_width * 2 + picture_height) / (2 * int64_t(picture_height)));
    int h = screen_height;
    if (w > screen_width) {
        w = screen_width;
        // On 1280 x 1024, a 640 x 400 picture would be 1638 wide, so the width becomes 1280 and
        // the height 800, with 112 lines above.
        h = int((int64_t(screen_width) * picture_height * 2 + picture_width) / (2 * int64_t(picture_width)));
    }
    return {(screen_width - w) / 2, (screen_height - h) / 2, w, h};
}

PictureRect whole_scale_picture(int screen_width, int screen_height, int picture_width, int picture_height) {
    // Without this case the minimum scale of 1 would give negative offsets.
    if (screen_width < picture_width || screen_height < picture_height)
        return fit_picture(screen_width, screen_height, picture_width, picture_height);
    const int k = largest_scale(screen_width, screen_height, picture_width, picture_height);
    const int w = k * picture_width, h = k * picture_height;
    return {(screen_width - w) / 2, (screen_height - h) / 2, w, h};
}

bool whole_scale_leaves_too_much_black(int screen_width, int screen_height, int picture_width, int picture_height) {
    const int64_t k = largest_scale(screen_width, screen_height, picture_width, picture_height);
    const int64_t shown = k * picture_width * k * picture_height;
    // Exactly a quarter black is not too much. With 640 x 400 on 1920 x 1080, 1049600 of 2073600
    // pixels stay black, so the answer is true.
    return 4 * (int64_t(screen_width) * screen_height - shown) > int64_t(screen_width) * screen_height;
}
