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
