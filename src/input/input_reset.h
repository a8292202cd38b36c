#pragma once
// The input globals as at program start: no bits held, no joystick found.
void input_reset();
