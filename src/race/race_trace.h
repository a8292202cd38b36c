#pragma once
// The race trace on the debug port E9h: one line at the start, one per
// frame with every racing car's state on the page just drawn, one at the end.
#include <cstdint>

// 1 while a trace sink listens on the port (else nothing is formatted).
bool race_trace_attached();
void race_trace_start(int16_t course, int16_t opponent_count, int16_t live, int16_t view);
void race_trace_frame(uint32_t frame, int16_t opponent_count, int16_t d);
void race_trace_end(int16_t result);
