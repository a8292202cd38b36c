#include "host/display/screen_fit.h"

#include <algorithm>

namespace {

// Room left for a window manager's frame: a title bar and the borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

int largest_scale(int width, int height, int picture_width, int picture_height) {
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
