/*
 * Holds the input state shared by polling and detection, all zero at start.
 */
#include "input/input.h"

InputBits input_bits = 0;
InputBits input_bits2 = 0;
uint16_t fm_joystick_on = 0;
uint16_t joy_board_port = 0;
