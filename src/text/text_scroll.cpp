/*
 * Scrolls a rectangle of the text screen by one cell by moving VRAM contents, and sets the display
 * controller's smooth-scroll band through its ports. text_window stores the rectangle in
 * text_window_area; text_scroll_up and text_scroll_left work on whatever it holds when called and
 * treat both planes alike.
 */
#include <cstring>

#include "text/text_vram.h"

namespace {
constexpr uint16_t kRowBytes = TEXT_COLUMNS * 2;

// Text display controller: smooth-scroll line offset, band start (one's
// complement of the first row) and band length.
constexpr uint16_t kScrollLinePort = 0x76;
constexpr uint16_t kScrollStartPort = 0x78;
constexpr uint16_t kScrollLengthPort = 0x7A;

constexpr uint16_t kBottomRowByte = 0x0712;

}  // namespace

void text_window(int x1, int y1, int x2, int y2) {
    text_window_area.window_offset = text_cell_offset(x1, y1);
    // One less than the number of rows: rows 2 to 5 give 3. text_scroll_up therefore makes 3 moves
    // and fills the fourth row, while text_scroll_left loops with <= to reach all 4.
    text_window_area.window_rows = uint16_t(y2 - y1);
    text_window_area.window_columns = uint16_t(x2 - x1 + 1);
}

void text_scroll_up(uint16_t code, uint16_t attr) {
    uint8_t* planes[2] = {text_code_plane(), text_attr_plane()};
    const uint16_t fills[2] = {code, attr};
    const TextWindow w = text_window_area;
    const size_t bytes = size_t(w.window_columns) * 2;
    for (int p = 0; p < 2; ++p) {
        uint8_t* row = planes[p] + w.window_offset;
        // Rows move from the top down, so each is copied upwards before the next move overwrites
        // it.
        for (unsigned r = 0; r < w.window_rows; ++r, row += kRowBytes) std::memmove(row, row + kRowBytes, bytes);
        text_fill_words(planes[p], uint16_t(w.window_offset + w.window_rows * kRowBytes), w.window_columns, fills[p]);
    }
}

void text_scroll_left(uint16_t code, uint16_t attr) {
    uint8_t* planes[2] = {text_code_plane(), text_attr_plane()};
    const uint16_t fills[2] = {code, attr};
    const TextWindow w = text_window_area;
    // With no columns, window_columns - 1 would be negative and become a huge byte count for
    // memmove.
    if (w.window_columns == 0) return;
    const size_t bytes = size_t(w.window_columns - 1) * 2;
    for (int p = 0; p < 2; ++p) {
        uint16_t offset = w.window_offset;
        for (unsigned r = 0; r <= w.window_rows; ++r, offset = uint16_t(offset + kRowBytes)) {
            uint8_t* row = planes[p] + offset;
            std::memmove(row, row + 2, bytes);
            text_store_word(planes[p], uint16_t(offset + bytes), fills[p]);
        }
    }
}

void text_scroll_region(int a, int b) {
    outportb(kScrollStartPort, uint8_t(~a));
    outportb(kScrollLengthPort, uint8_t(b - a));
}

void text_scroll_reset() {
    outportb(kScrollLinePort, 0);
    text_scroll_region(0, peekb(0, kBottomRowByte));
}
