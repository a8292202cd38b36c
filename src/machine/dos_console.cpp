// The DOS console: PC-98 escape sequences on the text screen and cursor,
// text to the host's console in UTF-8, and INT DCh's console functions.
#include <iconv.h>

#include <algorithm>

#include "cp932.h"
#include "dos.h"
#include "kanji_codes.h"
#include "machine.h"

namespace pc98 {

namespace {
// Console state in the BIOS work area, kept by DOS.
constexpr uint16_t kCursorRow = 0x0710;
constexpr uint16_t kFkeyLine = 0x0711;   // non-zero: the function-key line is shown
constexpr uint16_t kBottomRow = 0x0712;  // last row the console uses
constexpr uint16_t kLineMode = 0x0713;   // 1: 25 lines
constexpr uint16_t kClearAttr = 0x0714;
constexpr uint16_t kClearChar = 0x0719;
constexpr uint16_t kCursorShown = 0x071B;
constexpr uint16_t kCursorColumn = 0x071C;
constexpr uint16_t kAttribute = 0x071D;

// Codes and attributes lie in parallel areas with one word per cell, so cell i is at offset 2i in
// both: row 1, column 0 is cell 80 at offset A0h.
constexpr uint16_t kTextCodes = 0xA000;
constexpr uint16_t kTextAttrs = 0xA200;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint8_t kEsc = 0x1B;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// ANSI colour number (bit 0 red, 1 green, 2 blue) to attribute bits G R B.
uint8_t colour_bits(int ansi) {
    // The bits are in another order than ANSI's: colour 3, red and green, gives 40h | 80h = C0h.
    return uint8_t(((ansi & 1) ? 0x40 : 0) | ((ansi & 2) ? 0x80 : 0) | ((ansi & 4) ? 0x20 : 0));
}
}  // namespace

void Dos::init_console() {
    Memory& m = machine_.memory();
    // Covers all 25 rows, the function-key row included, which later clearing up to bottom_row()
    // may leave out.
    for (uint16_t i = 0; i < kColumns * kRows; ++i) {
        m.write16(kTextCodes, uint16_t(i * 2), 0x0020);
        m.write16(kTextAttrs, uint16_t(i * 2), kNormalAttr);
    }
    m.write8(0, kCursorRow, 0);
    m.write8(0, kCursorColumn, 0);
    m.write8(0, kLineMode, 1);
    m.write8(0, kClearAttr, kNormalAttr);
    m.write8(0, kClearChar, 0x20);
    m.write8(0, kCursorShown, 1);
    m.write8(0, kAttribute, kNormalAttr);
    m.write8(0, kFkeyLine, 1);
    // With the function-key line shown, row 24 is kept from the console, whose last row is then
    // 23.
    m.write8(0, kBottomRow, kRows - 2);
}

void Dos::set_console_sink(ConsoleSink sink) { sink_ = std::move(sink); }

uint8_t Dos::cursor_row() const { return machine_.memory().read8(0, kCursorRow); }
uint8_t Dos::cursor_column() const { return machine_.memory().read8(0, kCursorColumn); }
bool Dos::fkey_line_shown() const { return machine_.memory().read8(0, kFkeyLine) != 0; }
// The value sits in guest memory, where the program can change it; the cap at 24 keeps cell
// numbers derived from it on the screen.
int Dos::bottom_row() const { return std::min<int>(machine_.memory().read8(0, kBottomRow), kRows - 1); }

// Callers pass unchecked positions and rely on the clamping: a move left from column 0 asks for -1
// and stays at 0, and a move below the last console row stops there.
void Dos::set_cursor(int column, int row) {
    column = std::clamp(column, 0, kColumns - 1);
    row = std::clamp(row, 0, bottom_row());
    machine_.memory().write8(0, kCursorColumn, uint8_t(column));
    machine_.memory().write8(0, kCursorRow, uint8_t(row));
}

// The range excludes to_cell, so callers add 1 to include the cursor's cell. Cleared cells get the
// normal attribute, not the current one.
void Dos::clear_cells(int from_cell, int to_cell) {
    Memory& m = machine_.memory();
    for (int i = std::max(from_cell, 0); i < std::min(to_cell, kColumns * kRows); ++i) {
        m.write16(kTextCodes, uint16_t(i * 2), 0x0020);
        m.write16(kTextAttrs, uint16_t(i * 2), kNormalAttr);
    }
}

void Dos::set_fkey_line(bool shown) {
    machine_.memory().write8(0, kFkeyLine, shown ? 1 : 0);
    // Stored before the cursor check below, as bottom_row() reads it back. When the line appears,
    // a cursor on row 24 is moved up to row 23.
    machine_.memory().write8(0, kBottomRow, uint8_t(shown ? kRows - 2 : kRows - 1));
    clear_cells((kRows - 1) * kColumns, kRows * kColumns);
    if (cursor_row() > bottom_row()) set_cursor(cursor_column(), bottom_row());
}

void Dos::console_out(uint8_t byte) {
    // An open sequence takes every byte first. Otherwise ESC starts one only if no lead byte is
    // waiting; after a lead byte it counts as the trail byte and goes to text_output.
    if (escape_ != Escape::None) {
        escape_byte(byte);
    } else if (byte == kEsc && lead_byte_ == 0) {
        escape_ = Escape::Esc;
    } else {
        text_output(byte);
    }
    // Flushing at each byte keeps the sink in step with the screen. A lone lead byte adds no text,
    // so the sink sees only whole characters.
    flush_text();
}

void Dos::flush_text() {
    if (text_.empty()) return;
    if (sink_) sink_(text_);
    text_.clear();
}

// Takes one byte per call and keeps its place in escape_ between calls. The state goes back to
// None before a byte is acted on, so an unknown byte after ESC ends the sequence and is dropped.
void Dos::escape_byte(uint8_t byte) {
    switch (escape_) {
    case Escape::Esc:
        escape_ = Escape::None;
        if (byte == '[') {
            params_.clear();
            escape_ = Escape::Csi;
        } else if (byte == '*') {
            clear_cells(0, (bottom_row() + 1) * kColumns);
            set_cursor(0, 0);
        } else if (byte == '=') {
            escape_ = Escape::CursorRow;
        }
        break;
    case Escape::Csi:
        if ((byte >= '0' && byte <= '9') || byte == ';' || byte == '>' || byte == '?') {
            // Characters beyond 32 are dropped, which bounds the buffer, but the sequence still
            // runs on to its final byte.
            if (params_.size() < 32) params_.push_back(char(byte));
        } else {
            escape_ = Escape::None;
            if (byte >= 0x40 && byte <= 0x7E) run_csi(byte);
        }
        break;
    case Escape::CursorRow:
        // Row and column come as single bytes offset by 20h: 25h and 2Ah mean row 5, column 10. A
        // byte below 20h wraps to a large number, which set_cursor clamps to the edge.
        pending_row_ = uint8_t(byte - 0x20);
        escape_ = Escape::CursorCol;
        break;
    case Escape::CursorCol:
        escape_ = Escape::None;
        set_cursor(uint8_t(byte - 0x20), pending_row_);
        break;
    case Escape::None: break;
    }
}

void Dos::run_csi(uint8_t final_byte) {
    const bool private_mode = !params_.empty() && params_[0] == '>';
    std::vector<int> n;
    int value = -1;
    // Runs one step past the end so that the last parameter is pushed too. A missing one is kept
    // as -1: "5;" gives 5 and -1, and arg() then supplies the fallback for the -1.
    for (size_t i = private_mode ? 1 : 0; i <= params_.size(); ++i) {
        if (i == params_.size() || params_[i] == ';') {
            n.push_back(value);
            value = -1;
        } else if (params_[i] >= '0' && params_[i] <= '9') {
            // The cap keeps a long run of digits from overflowing the int.
            value = std::min((value < 0 ? 0 : value) * 10 + (params_[i] - '0'), 9999);
        }
    }
    auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] >= 0 ? n[i] : fallback; };
    const int col = cursor_column(), row = cursor_row();
    const int here = row * kColumns + col;
    const int end = (bottom_row() + 1) * kColumns;

    if (private_mode) {
        if (final_byte != 'h' && final_byte != 'l') return;
        const bool set = final_byte == 'h';
        switch (arg(0, 0)) {
        // Both modes hide something when set, the function-key line here and the cursor below,
        // hence the negation.
        case 1: set_fkey_line(!set); break;
        case 5:
            cursor_visible_ = !set;
            machine_.memory().write8(0, kCursorShown, cursor_visible_ ? 1 : 0);
            break;
        default: break;
        }
        return;
    }
    switch (final_byte) {
    case 'J':
        switch (arg(0, 0)) {
        case 0: clear_cells(here, end); break;
        case 1: clear_cells(0, here + 1); break;
        case 2:
            clear_cells(0, end);
            set_cursor(0, 0);
            break;
        default: break;
        }
        break;
    case 'K': {
        const int line = row * kColumns;
        switch (arg(0, 0)) {
        case 0: clear_cells(here, line + kColumns); break;
        case 1: clear_cells(line, here + 1); break;
        case 2: clear_cells(line, line + kColumns); break;
        default: break;
        }
        break;
    }
    case 'H':
    // The row comes first and both count from 1: "5;10" goes to column 9, row 4, and without
    // parameters the cursor goes to the top left.
    case 'f': set_cursor(arg(1, 1) - 1, arg(0, 1) - 1); break;
    // An explicit 0 moves by one, like a missing parameter; set_cursor stops the move at the edge,
    // without scrolling.
    case 'A': set_cursor(col, row - std::max(arg(0, 1), 1)); break;
    case 'B': set_cursor(col, row + std::max(arg(0, 1), 1)); break;
    case 'C': set_cursor(col + std::max(arg(0, 1), 1), row); break;
    case 'D': set_cursor(col - std::max(arg(0, 1), 1), row); break;
    case 's':
        saved_column_ = uint8_t(col);
        saved_row_ = uint8_t(row);
        break;
    case 'u': set_cursor(saved_column_, saved_row_); break;
    case 'm':
        if (n.empty()) n.push_back(0);
        // Parameters act from left to right on the same byte: from E1h, "31;7" gives 41h and then
        // 45h. A missing parameter is -1 and resets like 0. The attribute has one colour only, so
        // a background colour replaces the foreground's and sets the reverse bit 04h.
        for (int p : n) {
            if (p <= 0)
                attribute_ = kNormalAttr;
            else if (p == 1)
                continue;  // highlight: no such attribute on this screen
            else if (p == 4)
                attribute_ |= 0x08;
            else if (p == 5)
                attribute_ |= 0x02;
            else if (p == 7)
                attribute_ |= 0x04;
            else if (p == 8 || p == 16)
                attribute_ &= uint8_t(~0x01);
            else if (p >= 30 && p <= 37)
                attribute_ = uint8_t((attribute_ & 0x1F) | colour_bits(p - 30));
            else if (p >= 40 && p <= 47)
                attribute_ = uint8_t((attribute_ & 0x1F) | colour_bits(p - 40) | 0x04);
        }
        // put_cell uses the member; this copy keeps the work area in agreement with it.
        machine_.memory().write8(0, kAttribute, attribute_);
        break;
    default: break;
    }
}

void Dos::text_output(uint8_t byte) {
    Memory& m = machine_.memory();
    // The helpers below move these local copies, which are written back to the work area at the
    // end.
    int col = cursor_column(), row = cursor_row();
    auto new_line = [&] {
        // Leaves the column alone, so a line feed without a carriage return goes straight down.
        if (row < bottom_row()) {
            ++row;
            return;
        }
        // Scroll the console rows up by one.
        for (int i = 0; i < bottom_row() * kColumns; ++i) {
            // Copying upwards in ascending order is needed as the areas overlap: each cell is read
            // before its own turn to be overwritten.
            const uint16_t to = uint16_t(i * 2), from = uint16_t((i + kColumns) * 2);
            m.write16(kTextCodes, to, m.read16(kTextCodes, from));
            m.write16(kTextAttrs, to, m.read16(kTextAttrs, from));
        }
        clear_cells(bottom_row() * kColumns, (bottom_row() + 1) * kColumns);
    };
    auto put_cell = [&](uint16_t code) {
        const uint16_t at = uint16_t((row * kColumns + col) * 2);
        m.write16(kTextCodes, at, code);
        m.write16(kTextAttrs, at, attribute_);
        // The wrap comes at once, not with the next character: filling column 79 of the last
        // console row scrolls right away.
        if (++col == kColumns) {
            col = 0;
            new_line();
        }
    };
    auto convert = [&](const char* in, size_t len) {
        if (!iconv_) {
            text_ += kReplacement;
            return;
        }
        char out[8];
        char* inp = const_cast<char*>(in);
        char* outp = out;
        size_t in_left = len, out_left = sizeof out;
        // A call with null buffers puts the converter back in its initial state, so a failed
        // character cannot affect this one.
        iconv(iconv_t(iconv_), nullptr, nullptr, nullptr, nullptr);
        // Input left over counts as a failure too, so the sink gets either the whole character or
        // the replacement.
        if (iconv(iconv_t(iconv_), &inp, &in_left, &outp, &out_left) == size_t(-1) || in_left != 0)
            text_ += kReplacement;
        else
            text_.append(out, size_t(outp - out));
    };

    if (lead_byte_ != 0) {
        const char pair[2] = {char(lead_byte_), char(byte)};
        const uint16_t cell = jis_cell(sjis_to_jis(uint16_t((lead_byte_ << 8) | byte)));
        lead_byte_ = 0;
        convert(pair, 2);
        if (col == kColumns - 1) {  // a two-cell character does not split over lines
            col = 0;
            new_line();
        }
        put_cell(cell);
        // The second cell holds the same code marked with kRightCell, so the character fills two
        // columns.
        put_cell(uint16_t(cell | kRightCell));
    } else if (cp932_lead(byte)) {
        // Nothing is drawn and the cursor stays put until the trail byte arrives, in a later call.
        lead_byte_ = byte;
        return;
    } else if (byte < 0x20 || byte == 0x7F) {
        // Control bytes reach the sink unchanged, even those that do nothing on the screen.
        text_.push_back(char(byte));
        switch (byte) {
        case 0x0D: col = 0; break;
        case 0x0A: new_line(); break;
        case 0x08: col = std::max(col - 1, 0); break;
        // Goes to the next multiple of 8 but not past the last column: from 10 to 16, from 75 to
        // 79.
        case 0x09: col = std::min((col / 8 + 1) * 8, kColumns - 1); break;
        default: break;
        }
    } else {
        if (byte < 0x80) {
            text_.push_back(char(byte));
        } else {
            const char one = char(byte);
            convert(&one, 1);
        }
        put_cell(byte);
    }
    m.write8(0, kCursorColumn, uint8_t(col));
    m.write8(0, kCursorRow, uint8_t(row));
}

void Dos::int_dc(Regs& r) {
    // Calls with any other CL return with the registers untouched.
    if (r.cl() != 0x10) return;
    const int end = (bottom_row() + 1) * kColumns;
    const int here = cursor_row() * kColumns + cursor_column();
    switch (r.ah()) {
    case 0x00: console_out(r.dl()); break;
    case 0x01: write_dollar_string(r.ds, r.dx); break;
    case 0x02:
        attribute_ = r.dl();
        machine_.memory().write8(0, kAttribute, attribute_);
        break;
    // Counts from 0, unlike the escape sequence ending in H.
    case 0x03: set_cursor(r.dl(), r.dh()); break;
    case 0x04: set_cursor(cursor_column(), cursor_row() + 1); break;
    case 0x05: set_cursor(cursor_column(), cursor_row() - 1); break;
    case 0x0A:
        if (r.dl() == 0) clear_cells(here, end);
        if (r.dl() == 1) clear_cells(0, here + 1);
        // Leaves the cursor where it is, while the matching escape sequence, 2J, also sends it to
        // the top left.
        if (r.dl() == 2) clear_cells(0, end);
        break;
    default: break;
    }
}

}  // namespace pc98
