#include "game_main.h"

#include "machine/bus.h"
#include "shell/game_options.h"

GameOptions game_options;

// Stand-in entry routine until the game's start-up is built: waits for ESC
// and ends through DOS.
int game_main(int, char*[]) {
    while (!(peekb(0, 0x052A) & 1)) machine_idle();
    Regs r;
    r.ax = 0x4C00;
    int86(0x21, r);
    return 0;
}
