#pragma once
#include <cstdint>

constexpr int PAGE_LINES = 45;
constexpr int PAGE_COLUMNS = 40;
constexpr int PAGE_LINE_BYTES = 82;  // 40 characters, NUL, 41 colour bytes
constexpr int PAGE_SCROLL_MAX = 27;  // 45 lines, 18 shown

// The detail page: per line 40 characters and a NUL, then one colour byte
// per character (and one for the NUL).
extern uint8_t PAGE_TEMPLATE[PAGE_LINES][PAGE_LINE_BYTES];

extern uint16_t record_cursor;  // 0..15, kept for the whole run
extern uint16_t page_scroll;    // 0..27, kept for the whole run and across courses

// The chosen course, or -1 on cancel or ESC.
int16_t record_list_select();
// The scrolling record page of a course; returns on cancel or ESC.
void record_list_show(int16_t course);

// Writes the page's texts and colours for a course (all colours white, then
// grey where a value is missing or held by another car).
void page_template_fill(int16_t course);
