#pragma once
// The globals every screen shares, as at program start: the clocks and the
// pacer at 0, the default game options.
void screen_reset();
