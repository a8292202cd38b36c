#pragma once
// The graphics library's globals as at program start: an empty pattern
// bank and font bank, the start palette and screen, the vsync clock not
// installed.
void graphics_reset();
