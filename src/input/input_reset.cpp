// The input globals, and their reset.
#include "input/input_reset.h"

#include "input/input.h"

InputBits input_bits = 0;
InputBits input_bits2 = 0;
uint16_t fm_joystick_on = 0;
uint16_t joy_board_port = 0;

void input_reset() {
    input_bits = 0;
    input_bits2 = 0;
    fm_joystick_on = 0;
    joy_board_port = 0;
}
