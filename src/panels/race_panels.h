#pragma once
// The race screen's text panels: panel line, messages, start lights, input
// monitor, the starting grid list, and the round banner on the graphics.
#include <cstdint>

// Race message types.
constexpr int16_t MSG_LAP_TIME = 0;
constexpr int16_t MSG_FASTEST_LAP = 1;
constexpr int16_t MSG_BEST_LAP = 2;
constexpr int16_t MSG_COURSE_RECORD = 3;
constexpr int16_t MSG_FLYING_START = 4;
constexpr int16_t MSG_PENALTY_STOP = 5;

constexpr uint16_t MESSAGE_FRAMES = 142;  // life of a race message

// Light states.
constexpr uint16_t LIGHTS_DONE = 0;
constexpr uint16_t LIGHTS_GO = 1;
constexpr uint16_t LIGHTS_RED = 2;
constexpr uint16_t LIGHTS_WAITING = 3;

extern uint16_t message_countdown;
extern uint16_t light_state;

// As at program start: no message, the lights done, the monitor clear.
void panels_reset();

int16_t round_banner(int16_t course);
int16_t wait_frame_or_skip();
void grid_list(int16_t course);
int16_t grid_list_line(int16_t x, int16_t y, const char* text, uint8_t attribute);
// The panel row's labels, drawn afresh; then its values, each drawn when it
// changed since panel_static or the last panel_values.
void panel_static();
void panel_values();
void race_message(int16_t type, int16_t number, uint16_t time);
void message_tick();
void message_clear();
void start_lights_init();
void start_lights_step();
void start_lights_clear();
void draw_light(int16_t x, int16_t y, uint8_t attribute);
void input_monitor_reset();
void input_monitor_frame();
void input_monitor_update(int16_t k);
