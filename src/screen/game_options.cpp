/*
 * Fills the one settings object from the command line, starting from the defaults so that a second
 * call keeps nothing of the first.
 */
#include "screen/game_options.h"

#include "input/input.h"

GameOptions game_options;

void parse_options(int argc, char* argv[]) {
    game_options = GameOptions{};
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' && word[0] != '/') continue;
        switch (word[1]) {
        case 'r':
            game_options.confirm_mask = IN_BRAKE;
            game_options.cancel_mask = IN_ACCEL;
            break;
        case 'c':
            // A c with no digit right after it changes nothing; c7 is cut down to 3.
            if (word[2] >= '0' && word[2] <= '9')
                game_options.opponent_count = int16_t(word[2] > '3' ? 3 : word[2] - '0');
            break;
        case 'd': game_options.input_monitor = true; break;
        case 'l': game_options.show_logos = false; break;
        default: break;
        }
    }
}
