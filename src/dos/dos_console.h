#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "machine/memory.h"
#include "machine/regs.h"

namespace pc98 {

// The DOS console on the PC-98's text screen: the bytes INT 29h, the
// console handles and function 02h write, with the PC-98 console's escape
// sequences (ESC [ ... for cursor, erasing, attributes and the function-key
// line; ESC = row column; ESC *), and INT DCh's console functions. Text goes
// to the text screen at the cursor and, made UTF-8, to a sink (standard
// output unless set). The cursor, the attribute and the function-key line
// live in the BIOS work area, as programs read them there.
class DosConsole {
public:
    // Console bytes after code page 932 has become UTF-8.
    using Sink = std::function<void(std::string_view)>;

    // Clears the screen and sets up the work area: the cursor home, the
    // function-key line shown.
    explicit DosConsole(Memory& memory);

    void set_sink(Sink sink) { sink_ = std::move(sink); }
    void out(uint8_t byte);
    // The bytes at seg:off up to the first '$' (functions 09h, DCh 01h).
    void write_dollar_string(uint16_t seg, uint16_t off);
    void int_dc(Regs& r);

    bool cursor_visible() const { return cursor_visible_; }
    uint8_t cursor_row() const;
    uint8_t cursor_column() const;
    bool fkey_line_shown() const;
    uint8_t text_attribute() const { return attribute_; }

private:
    enum class Escape : uint8_t { None, Esc, Csi, CursorRow, CursorCol };
    struct Cursor {
        int column;
        int row;
    };

    // Escape sequences.
    void escape_byte(uint8_t byte);
    void run_csi(uint8_t final_byte);
    // The parameters of the sequence, -1 for one left out.
    std::vector<int> csi_numbers(size_t from) const;
    void csi_private_mode(uint8_t final_byte, int mode);
    void csi_erase(uint8_t final_byte, int how);
    void csi_attributes(std::vector<int> numbers);
    void set_attribute(uint8_t attribute);

    // Text.
    void text_output(uint8_t byte);
    void put_two_cells(Cursor& at, uint8_t lead, uint8_t trail);
    void put_cell(Cursor& at, uint16_t code);
    void control(Cursor& at, uint8_t byte);
    void new_line(Cursor& at);
    void flush_text();

    // Screen and cursor.
    void set_cursor(int column, int row);
    void store_cursor(Cursor at);
    void clear_cells(int from_cell, int to_cell);
    void set_fkey_line(bool shown);
    int bottom_row() const;

    Memory& memory_;
    Sink sink_;
    Cp932ToUtf8 utf8_;
    uint8_t lead_byte_ = 0;  // a lead byte waiting for its trail byte
    std::string text_;       // converted text not yet handed to the sink
    Escape escape_ = Escape::None;
    std::string params_;
    uint8_t pending_row_ = 0;
    bool cursor_visible_ = true;
    uint8_t attribute_;
    uint8_t saved_column_ = 0, saved_row_ = 0;
};

}  // namespace pc98
