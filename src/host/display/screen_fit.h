#pragma once
// The window's scale: how many times the PC-98 picture is enlarged, so that
// the window with its frame fits the screen's usable area (the desktop less
// panels and docks).
#include <string>

struct ScaleChoice {
    int scale;
    std::string note;  // set when the scale asked for was lowered
};

// `asked` 0: the largest whole scale that fits (at least 1). A larger asked
// scale is lowered to that, with a note saying so.
ScaleChoice choose_scale(int asked, int usable_width, int usable_height, int picture_width, int picture_height);

// Where a picture shown as large as it fits lies on a screen: centred, its
// width and height in the picture's proportions, filling the screen's
// width or height.
struct PictureRect {
    int x, y, w, h;
};
PictureRect fit_picture(int screen_width, int screen_height, int picture_width, int picture_height);

// Where a picture shown at the largest whole scale that fits lies on a
// screen: centred. A screen smaller than the picture itself gets the fit.
PictureRect whole_scale_picture(int screen_width, int screen_height, int picture_width, int picture_height);

// Whether the largest whole scale leaves more than a quarter of the screen
// black, where the fit scale is the better choice.
bool whole_scale_leaves_too_much_black(int screen_width, int screen_height, int picture_width, int picture_height);
