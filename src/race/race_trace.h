#pragma once
// The race trace on the debug port E9h: one line at the start, one per
// frame with every racing car's state on the page just drawn, one at the end.
#include <cstdint>

#include "records/record_book.h"

// 1 while a trace sink listens on the port (else nothing is formatted).
bool race_trace_attached();
void race_trace_start(int16_t course, int16_t opponent_count, int16_t live, int16_t view);
void race_trace_frame(uint32_t frame, int16_t opponent_count, int16_t d);
void race_trace_end(int16_t result);

// The longest frame line: the head, every car of twelve numbers (eleven
// 16-bit ones and one 32-bit one, each with its sign) and the line feed,
// and the 16 bytes a field's text is copied as.
constexpr int RACE_TRACE_LINE_BYTES = int(sizeof("frame  tick= clock= total=")) + 10 + 11 + 5 + 5 +
                                      CAR_COUNT * (int(sizeof(" | ")) + 11 * 7 + 1 + 11) + 2 + 16;
// The frame line of the cars 0..opponent_count on page d at machine tick
// `tick` into `out` (RACE_TRACE_LINE_BYTES); its length. The first keeps
// each car's numbers' text while they stay; the second, its reference,
// puts every number together anew.
int race_trace_frame_line(char* out, uint32_t frame, int32_t tick, int16_t opponent_count, int16_t d);
int race_trace_frame_line_exact(char* out, uint32_t frame, int32_t tick, int16_t opponent_count, int16_t d);
