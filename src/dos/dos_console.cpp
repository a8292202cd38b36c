/*
 * Runs a byte-driven state machine that draws on the text screen and passes the same text on as
 * UTF-8. Each byte enters through out(), which sends it either to the escape parser or to text
 * output, then flushes converted text to the sink. Escape sequences only act on the screen and do
 * not reach the sink. The cursor is read from the BIOS work area for each operation and written
 * back after it, so a position a program stores there takes effect. INT DCh reaches the same
 * helpers by register values.
 */
#include "dos_console.h"

#include <algorithm>
#include <cstdio>

#include "machine/far_ptr.h"
#include "machine/kanji_codes.h"
#include "machine/text_attributes.h"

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

// Both planes are addressed by segment with the same offset, cell number times two, one 16-bit
// word per cell.
constexpr uint16_t kCodeSegment = uint16_t(Memory::kTextCodes >> 4);
constexpr uint16_t kAttrSegment = uint16_t(Memory::kTextAttributes >> 4);
constexpr int kColumns = Memory::kTextColumns;
constexpr int kRows = Memory::kTextRows;
constexpr int kTabWidth = 8;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBlank = 0x20;
namespace attr = text_attribute;
constexpr uint8_t kNormalAttr = attr::kColour | attr::kShown;  // white

// ANSI colour number (bit 0 red, 1 green, 2 blue) to the attribute's colour.
uint8_t colour_bits(int ansi) {
    // ANSI 3 has bits 0 and 1 set and so gives red plus green.
    return uint8_t(((ansi & 1) ? attr::kRed : 0) | ((ansi & 2) ? attr::kGreen : 0) | ((ansi & 4) ? attr::kBlue : 0));
}
}  // namespace

DosConsole::DosConsole(Memory& memory) : memory_(memory), attribute_(kNormalAttr) {
    sink_ = [](std::string_view s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fflush(stdout);
    };
    clear_cells(0, kColumns * kRows);
    memory_.write8(0, kCursorRow, 0);
    memory_.write8(0, kCursorColumn, 0);
    memory_.write8(0, kLineMode, 1);
    memory_.write8(0, kClearAttr, kNormalAttr);
    memory_.write8(0, kClearChar, kBlank);
    memory_.write8(0, kCursorShown, 1);
    memory_.write8(0, kAttribute, kNormalAttr);
    memory_.write8(0, kFkeyLine, 1);
    // Has to agree with kFkeyLine: while the function-key line is shown, the last screen row is
    // outside the console and does not scroll.
    memory_.write8(0, kBottomRow, kRows - 2);
}

uint8_t DosConsole::cursor_row() const { return memory_.read8(0, kCursorRow); }
uint8_t DosConsole::cursor_column() const { return memory_.read8(0, kCursorColumn); }
bool DosConsole::fkey_line_shown() const { return memory_.read8(0, kFkeyLine) != 0; }
// The byte lies in memory that programs can write, so it is capped; a larger value would put rows
// beyond the screen's cells.
int DosConsole::bottom_row() const { return std::min<int>(memory_.read8(0, kBottomRow), kRows - 1); }

// Takes any position and pulls it into the console area, so callers pass sums such as row - step
// unchecked.
void DosConsole::set_cursor(int column, int row) {
    store_cursor(Cursor{std::clamp(column, 0, kColumns - 1), std::clamp(row, 0, bottom_row())});
}

void DosConsole::store_cursor(Cursor at) {
    memory_.write8(0, kCursorColumn, uint8_t(at.column));
    memory_.write8(0, kCursorRow, uint8_t(at.row));
}

// Clears the half-open range [from_cell, to_cell), cut to the screen. Cells get the normal
// attribute, whatever attribute is current.
void DosConsole::clear_cells(int from_cell, int to_cell) {
    for (int i = std::max(from_cell, 0); i < std::min(to_cell, kColumns * kRows); ++i) {
        memory_.write16(kCodeSegment, uint16_t(i * 2), kBlank);
        memory_.write16(kAttrSegment, uint16_t(i * 2), kNormalAttr);
    }
}

void DosConsole::set_fkey_line(bool shown) {
    memory_.write8(0, kFkeyLine, shown ? 1 : 0);
    memory_.write8(0, kBottomRow, uint8_t(shown ? kRows - 2 : kRows - 1));
    clear_cells((kRows - 1) * kColumns, kRows * kColumns);
    // Runs after the new bottom row is stored, because bottom_row() reads it: a cursor on the last
    // row moves up when the function-key line appears.
    if (cursor_row() > bottom_row()) set_cursor(cursor_column(), bottom_row());
}

void DosConsole::set_attribute(uint8_t attribute) {
    attribute_ = attribute;
    // Only a copy for programs to read; cells are drawn with attribute_.
    memory_.write8(0, kAttribute, attribute_);
}

void DosConsole::out(uint8_t byte) {
    if (escape_ != Escape::None) {
        escape_byte(byte);
    } else if (byte == kEsc && lead_byte_ == 0) {
        escape_ = Escape::Esc;
    } else {
        text_output(byte);
    }
    flush_text();
}

void DosConsole::write_dollar_string(uint16_t seg, uint16_t off) {
    // Stops after 64 KiB if no '$' turns up. The address runs on linearly past the segment's end
    // and wraps only at the end of memory.
    for (uint32_t at = linear(seg, off), n = 0; n < 0x10000; ++at, ++n) {
        const uint8_t c = memory_.read8(at & (Memory::kSize - 1));
        if (c == '$') break;
        out(c);
    }
}

void DosConsole::flush_text() {
    if (text_.empty()) return;
    if (sink_) sink_(text_);
    text_.clear();
}

void DosConsole::escape_byte(uint8_t byte) {
    switch (escape_) {
    case Escape::Esc:
        // Reset first, so an unknown byte after ESC simply drops the sequence.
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
            // Parameters past 32 characters are dropped, but the sequence still runs to its final
            // byte.
            if (params_.size() < 32) params_.push_back(char(byte));
        } else {
            escape_ = Escape::None;
            if (byte >= 0x40 && byte <= 0x7E) run_csi(byte);
        }
        break;
    case Escape::CursorRow:
        // Row and column come with 20h added: 25h means row 5. A byte below 20h wraps to a large
        // number, which set_cursor() clamps.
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

std::vector<int> DosConsole::csi_numbers(size_t from) const {
    std::vector<int> numbers;
    int value = -1;
    // Runs one step past the end so that the last parameter is stored as well: "5;;7" gives 5, -1,
    // 7, and an empty string gives a single -1.
    for (size_t i = from; i <= params_.size(); ++i) {
        if (i == params_.size() || params_[i] == ';') {
            numbers.push_back(value);
            value = -1;
        } else if (params_[i] >= '0' && params_[i] <= '9') {
            // The cap keeps a long run of digits from overflowing the int.
            value = std::min((value < 0 ? 0 : value) * 10 + (params_[i] - '0'), 9999);
        }
    }
    return numbers;
}

void DosConsole::run_csi(uint8_t final_byte) {
    const bool private_mode = !params_.empty() && params_[0] == '>';
    const std::vector<int> n = csi_numbers(private_mode ? 1 : 0);
    auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] >= 0 ? n[i] : fallback; };
    if (private_mode) return csi_private_mode(final_byte, arg(0, 0));
    const int col = cursor_column(), row = cursor_row();
    // A count of 0 moves by one, as a missing count does.
    const int step = std::max(arg(0, 1), 1);
    switch (final_byte) {
    case 'J':
    case 'K': csi_erase(final_byte, arg(0, 0)); break;
    case 'H':
    // Parameters are row then column, counted from 1: ESC [ 3;10 H goes to column 9, row 2.
    case 'f': set_cursor(arg(1, 1) - 1, arg(0, 1) - 1); break;
    case 'A': set_cursor(col, row - step); break;
    case 'B': set_cursor(col, row + step); break;
    case 'C': set_cursor(col + step, row); break;
    case 'D': set_cursor(col - step, row); break;
    case 's':
        saved_column_ = uint8_t(col);
        saved_row_ = uint8_t(row);
        break;
    case 'u': set_cursor(saved_column_, saved_row_); break;
    case 'm': csi_attributes(n); break;
    default: break;
    }
}

// ESC [ > n h sets, ESC [ > n l resets: 1 hides the function-key line, 5
// hides the cursor.
void DosConsole::csi_private_mode(uint8_t final_byte, int mode) {
    if (final_byte != 'h' && final_byte != 'l') return;
    const bool set = final_byte == 'h';
    switch (mode) {
    case 1: set_fkey_line(!set); break;
    case 5:
        cursor_visible_ = !set;
        memory_.write8(0, kCursorShown, cursor_visible_ ? 1 : 0);
        break;
    default: break;
    }
}

// J erases in the screen, K in the cursor's line: 0 from the cursor on, 1
// up to it, 2 all (2J also homes the cursor).
void DosConsole::csi_erase(uint8_t final_byte, int how) {
    const int here = cursor_row() * kColumns + cursor_column();
    const bool screen = final_byte == 'J';
    const int first = screen ? 0 : cursor_row() * kColumns;
    const int end = screen ? (bottom_row() + 1) * kColumns : first + kColumns;
    switch (how) {
    case 0: clear_cells(here, end); break;
    // The end is exclusive, so + 1 takes in the cursor's own cell.
    case 1: clear_cells(first, here + 1); break;
    case 2:
        clear_cells(first, end);
        if (screen) set_cursor(0, 0);
        break;
    default: break;
    }
}

void DosConsole::csi_attributes(std::vector<int> numbers) {
    if (numbers.empty()) numbers.push_back(0);
    uint8_t a = attribute_;
    // Parameters apply in order on top of the current attribute. A cell has one colour, so a
    // background replaces the foreground and sets reverse: 31;42 ends as reversed green. A missing
    // parameter is -1 and resets like 0.
    for (int p : numbers) {
        if (p <= 0)
            a = kNormalAttr;
        else if (p == 1)
            continue;  // highlight: no such attribute on this screen
        else if (p == 4)
            a |= attr::kUnderline;
        else if (p == 5)
            a |= attr::kBlink;
        else if (p == 7)
            a |= attr::kReverse;
        else if (p == 8 || p == 16)
            a &= uint8_t(~attr::kShown);
        else if (p >= 30 && p <= 37)
            a = uint8_t((a & ~attr::kColour) | colour_bits(p - 30));
        else if (p >= 40 && p <= 47)
            a = uint8_t((a & ~attr::kColour) | colour_bits(p - 40) | attr::kReverse);
    }
    set_attribute(a);
}

void DosConsole::text_output(uint8_t byte) {
    if (lead_byte_ == 0 && cp932_lead(byte)) {
        lead_byte_ = byte;
        return;
    }
    // The helpers move this local copy, and it is stored once at the end.
    Cursor at{cursor_column(), cursor_row()};
    if (lead_byte_ != 0) {
        const uint8_t lead = lead_byte_;
        lead_byte_ = 0;
        put_two_cells(at, lead, byte);
    } else if (byte < 0x20 || byte == 0x7F) {
        // Control bytes reach the sink even when they do nothing on the screen.
        text_.push_back(char(byte));
        control(at, byte);
    } else {
        if (byte < 0x80)
            text_.push_back(char(byte));
        else
            utf8_.append(reinterpret_cast<const char*>(&byte), 1, text_);
        put_cell(at, byte);
    }
    store_cursor(at);
}

void DosConsole::put_two_cells(Cursor& at, uint8_t lead, uint8_t trail) {
    const char pair[2] = {char(lead), char(trail)};
    utf8_.append(pair, 2, text_);
    if (at.column == kColumns - 1) {  // a two-cell character does not split over lines
        at.column = 0;
        new_line(at);
    }
    // Both cells carry the same character code; kRightCell marks the second half.
    const uint16_t cell = jis_cell(sjis_to_jis(uint16_t((lead << 8) | trail)));
    put_cell(at, cell);
    put_cell(at, uint16_t(cell | kRightCell));
}

void DosConsole::put_cell(Cursor& at, uint16_t code) {
    const uint16_t offset = uint16_t((at.row * kColumns + at.column) * 2);
    memory_.write16(kCodeSegment, offset, code);
    memory_.write16(kAttrSegment, offset, attribute_);
    // Wraps as soon as the last column is filled, so a character in the bottom row's last cell
    // scrolls at once.
    if (++at.column == kColumns) {
        at.column = 0;
        new_line(at);
    }
}

void DosConsole::control(Cursor& at, uint8_t byte) {
    switch (byte) {
    case '\r': at.column = 0; break;
    case '\n': new_line(at); break;
    case '\b': at.column = std::max(at.column - 1, 0); break;
    // Moves to the next multiple of 8 without writing cells: column 5 goes to 8, and 8 to 16. It
    // stops at the last column instead of wrapping.
    case '\t': at.column = std::min((at.column / kTabWidth + 1) * kTabWidth, kColumns - 1); break;
    default: break;
    }
}

// Leaves the column alone, so a bare line feed goes straight down. On the bottom row the text
// moves and the cursor's row stays.
void DosConsole::new_line(Cursor& at) {
    if (at.row < bottom_row()) {
        ++at.row;
        return;
    }
    // Scroll the console rows up by one.
    const size_t bytes = size_t(bottom_row()) * Memory::kTextRowBytes;
    // Source and destination overlap once two or more rows move, so copy_block() has to cope with
    // that.
    memory_.copy_block(Memory::kTextCodes, Memory::kTextCodes + Memory::kTextRowBytes, bytes);
    memory_.copy_block(Memory::kTextAttributes, Memory::kTextAttributes + Memory::kTextRowBytes, bytes);
    clear_cells(bottom_row() * kColumns, (bottom_row() + 1) * kColumns);
}

void DosConsole::int_dc(Regs& r) {
    if (r.cl() != 0x10) return;
    const int end = (bottom_row() + 1) * kColumns;
    const int here = cursor_row() * kColumns + cursor_column();
    switch (r.ah()) {
    case 0x00: out(r.dl()); break;
    case 0x01: write_dollar_string(r.ds, r.dx); break;
    case 0x02: set_attribute(r.dl()); break;
    case 0x03: set_cursor(r.dl(), r.dh()); break;
    // Unlike a line feed, this stops at the bottom row and does not scroll.
    case 0x04: set_cursor(cursor_column(), cursor_row() + 1); break;
    case 0x05: set_cursor(cursor_column(), cursor_row() - 1); break;
    case 0x0A:
        if (r.dl() == 0) clear_cells(here, end);
        if (r.dl() == 1) clear_cells(0, here + 1);
        // Unlike ESC [ 2 J, this leaves the cursor where it is.
        if (r.dl() == 2) clear_cells(0, end);
        break;
    default: break;
    }
}

}  // namespace pc98
