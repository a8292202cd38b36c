/*
 * Drives the DOS console through software interrupts: escape sequences go out one byte at a time
 * through INT 29h, and the cursor is placed through INT DCh. Cursor position and function-key line
 * state are read back from low memory.
 */
#include "machine/bus.h"
#include "text/text_layer.h"

namespace {

// Console state DOS keeps in the BIOS work area.
constexpr uint16_t kCursorRowByte = 0x0710;
constexpr uint16_t kFkeyLineByte = 0x0711;
constexpr uint16_t kCursorColumnByte = 0x071C;

template <size_t N>
void console_send(const uint8_t (&bytes)[N]) {
    for (uint8_t b : bytes) {
        Regs r;
        r.ax = b;
        int86(0x29, r);
    }
}

}  // namespace

void text_clear() { console_send({0x1B, 0x5B, 0x32, 0x4A}); }
void cursor_hide() { console_send({0x1B, 0x5B, 0x3E, 0x35, 0x68}); }
void cursor_show() { console_send({0x1B, 0x5B, 0x3E, 0x35, 0x6C}); }
void fkey_line_hide() { console_send({0x1B, 0x5B, 0x3E, 0x31, 0x68}); }
void fkey_line_show() { console_send({0x1B, 0x5B, 0x3E, 0x31, 0x6C}); }

void text_cursor_at(int column, int row) {
    Regs r;
    r.cx = 0x0010;
    r.ax = 0x0300;
    // Row in the high byte, column in the low: column 5, row 2 gives 0205h.
    r.dx = uint16_t(((row & 0xFF) << 8) | (column & 0xFF));
    int86(0xDC, r);
}

void text_cursor_get(uint16_t& column, uint16_t& row) {
    column = peekb(0, kCursorColumnByte);
    row = peekb(0, kCursorRowByte);
}

uint16_t text_fkey_state() { return peekb(0, kFkeyLineByte); }
