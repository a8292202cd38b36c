/*
 * Checks the window scale chosen for a 640-dot-wide picture on various screens, and that a note
 * comes back just when the asked scale had to be lowered.
 */
#include "host/display/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, TheScaleIsTheLargestThatFitsWithAFrameAndALargerOneIsLowered) {
    const struct {
        // Asking for 0 leaves the choice open. 1280 x 800 then gives 1, as scale 2 would leave no
        // room for a frame, and 640 x 400 still gives 1.
        int asked, width, height, picture_height;
        int scale;
        bool noted;
    } cases[] = {
        {0, 1024, 768, 400, 1, false},  {0, 1920, 1080, 400, 2, false}, {0, 2560, 1440, 400, 3, false},
        {0, 3840, 2160, 400, 5, false}, {0, 1280, 800, 400, 1, false},  {0, 640, 400, 400, 1, false},
        {0, 1920, 1080, 480, 2, false}, {2, 1024, 768, 400, 1, true},   {3, 1920, 1080, 400, 2, true},
        {1, 1920, 1080, 400, 1, false}, {2, 1920, 1080, 400, 2, false}, {8, 1920, 1040, 400, 2, true},
    };
    for (const auto& c : cases) {
        const ScaleChoice got = choose_scale(c.asked, c.width, c.height, 640, c.picture_height);
        EXPECT_EQ(got.scale, c.scale) << c.asked << " on " << c.width << "x" << c.height;
        EXPECT_EQ(!got.note.empty(), c.noted) << c.asked << " on " << c.width << "x" << c.height;
    }
    EXPECT_EQ(choose_scale(3, 1920, 1080, 640, 400).note,
              "--scale=3 makes a window larger than the screen's usable 1920 x 1080; scale 2 is used");
}

}  // namespace
