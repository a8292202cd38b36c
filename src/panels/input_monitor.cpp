/*
 * Shows the driving controls as a small panel whose symbols are drawn once, unlit; each update
 * then recolours just the cells whose control bit changed. The frame must be drawn before updates,
 * which add no symbols of their own.
 */
#include "input/input.h"
#include "panels/race_panels.h"
#include "records/record_book.h"
#include "screen/labels.h"
#include "text/text_layer.h"

namespace {

// The bits shown, to redraw only the cells that change.
uint16_t monitor_previous_bits = 0;

constexpr uint8_t ATTR_OFF = 0x01;
constexpr uint8_t ATTR_ON = 0x41;

// The cells that light up for each control bit.
struct MonitorCells {
    uint16_t bit;
    int16_t x1, y1, x2, y2;
};

constexpr MonitorCells MONITOR_CELLS[] = {
    {IN_UP, 3, 2, 4, 2},   {IN_LEFT, 1, 3, 2, 3},  {IN_RIGHT, 5, 3, 6, 3},
    {IN_DOWN, 3, 4, 4, 4}, {IN_BRAKE, 7, 3, 9, 4}, {IN_ACCEL, 10, 3, 12, 4},
};

}  // namespace

void input_monitor_reset() { monitor_previous_bits = 0; }

void input_monitor_frame() {
    // Everything below is drawn unlit, so the remembered bits must be 0 too, or a held control
    // would stay dark.
    monitor_previous_bits = 0;
    text_frame(0, 1, 13, 5, 0x01, ATTR_WHITE, 1);
    text_puts(3, 3, "\x81\x9C", ATTR_OFF);  // black circle
    constexpr int16_t squares[4][2] = {{3, 2}, {1, 3}, {5, 3}, {3, 4}};
    for (const auto& at : squares) text_puts(at[0], at[1], "\x81\xA1", ATTR_OFF);  // black square
    const uint16_t codes[6] = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
    // Two rows of three, two columns apart: i = 4 goes to column 9, row 4.
    for (int16_t i = 0; i < 6; ++i) text_put_uchar(7 + 2 * (i % 3), 3 + i / 3, codes[i], ATTR_OFF);
}

void input_monitor_update(int16_t k) {
    const uint16_t b = input_bits & 0xFF;
    for (const MonitorCells& c : MONITOR_CELLS) {
        // XOR leaves a 1 where the state differs from what is shown.
        if (((b ^ monitor_previous_bits) & c.bit) == 0) continue;
        text_attr_fill(c.x1, c.y1, c.x2, c.y2, (b & c.bit) ? ATTR_ON : ATTR_OFF);
    }
    text_put_unum(7, 2, uint16_t(car_table[k].target), 3, ATTR_OFF);
    monitor_previous_bits = b;
}
