#pragma once
#include <cstdint>

namespace pc98 {
class Machine;
}

constexpr int kComposeWidth = 640;
constexpr int kComposeHeight = 400;

// The picture the PC-98 shows, 640 x 400 pixels of 0x00RRGGBB: the display
// page's planes through the graphic GDC's two display areas and the palette
// (black while the graphics display is off), with the text layer over it.
// Text dots that are set show the cell's colour; clear dots let the graphics
// through. Blinking cells are shown for 32 retraces and hidden for 32.
void compose_screen(const pc98::Machine& m, uint32_t* out);
