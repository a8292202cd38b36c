#include "graphics/sprites.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "graphics/font_bank.h"
#include "graphics/patterns.h"
#include "graphics/plane_window.h"
#include "graphics/row_words.h"
#include "graphics/square_band.h"
#include "graphics/square_lookup.h"
#include "graphics/video.h"

namespace {
constexpr uint16_t PAGE_WRAP_BYTES = 32000;  // 400 lines of 80 bytes
// Room for several shifted rows of the widest pattern (255 bytes + 1).
constexpr size_t SHIFT_BUFFER_BYTES = 1024;
constexpr int PLANES = 4;
constexpr int MASKED_BLOCKS = 1 + PLANES;  // the mask, then the planes

// Everything one draw needs, worked out once before the passes.
struct Placement {
    int number;            // the pattern's
    const uint8_t* block;  // mask, then planes 0..3
    uint16_t plane_bytes;  // b * h
    int bytes_per_row;     // b
    int rows;              // h
    uint16_t dest;         // offset of the first row in the window
    int shift;             // x AND 7
    int rows_before_wrap;  // rows written from `dest` on; the rest from dest - 32000
};

Placement place(int x, int y, int n, bool keep_shift) {
    const uint16_t size = pattern_size[n];
    Placement p;
    p.number = n;
    p.bytes_per_row = size >> 8;
    p.rows = size & 0xFF;
    p.plane_bytes = uint16_t(p.bytes_per_row * p.rows);
    p.block = far_ram(pattern_segment[n], 0);
    p.dest = uint16_t(y * VRAM_LINE_BYTES + (x >> 3));
    p.shift = keep_shift ? (x & 7) : 0;
    p.rows_before_wrap = p.rows;
    return p;
}

// Rows of b bytes copied as they are.
void copy_rows(PlaneWindow& w, const uint8_t* src, uint16_t dest, int b, int rows) {
    w.put_rows(dest, src, uint16_t(b), uint16_t(rows), VRAM_LINE_BYTES);
}

// The first B bytes at p as one number, first byte most significant, at
// the top of a 64-bit word, and back. The bytes are moved 4, 2 and 1 at a
// time and put together in registers: a word assembled in memory from
// narrower stores would stall the wide load that reads it.
static_assert(std::endian::native == std::endian::little, "rows are moved as little-endian words");

template <int B>
uint64_t load_row(const uint8_t* p) {
    static_assert(B <= int(sizeof(uint64_t)));
    uint64_t v = 0;
    int at = 0;
    if constexpr ((B & 8) != 0) {
        std::memcpy(&v, p, 8);
        at = 8;
    }
    if constexpr ((B & 4) != 0) {
        uint32_t w;
        std::memcpy(&w, p + at, 4);
        v |= uint64_t(w) << (8 * at);
        at += 4;
    }
    if constexpr ((B & 2) != 0) {
        uint16_t w;
        std::memcpy(&w, p + at, 2);
        v |= uint64_t(w) << (8 * at);
        at += 2;
    }
    if constexpr ((B & 1) != 0) v |= uint64_t(p[at]) << (8 * at);
    return __builtin_bswap64(v);  // byte 0 was the lowest
}

template <int B>
void store_row(uint8_t* p, uint64_t v) {
    static_assert(B <= int(sizeof(uint64_t)));
    v = __builtin_bswap64(v);
    int at = 0;
    if constexpr ((B & 8) != 0) {
        std::memcpy(p, &v, 8);
        at = 8;
    }
    if constexpr ((B & 4) != 0) {
        const uint32_t w = uint32_t(v >> (8 * at));
        std::memcpy(p + at, &w, 4);
        at += 4;
    }
    if constexpr ((B & 2) != 0) {
        const uint16_t w = uint16_t(v >> (8 * at));
        std::memcpy(p + at, &w, 2);
        at += 2;
    }
    if constexpr ((B & 1) != 0) p[at] = uint8_t(v >> (8 * at));
}

// n rows of B bytes (B < 8) shifted right by c pixels into rows of B + 1:
// the row as one number, first byte most significant, moved right by c.
template <int B>
void shift_fixed(uint8_t* out, const uint8_t* src, int n, int c) {
    static_assert(B < int(sizeof(uint64_t)));
    for (int r = 0; r < n; ++r, src += B, out += B + 1) store_row<B + 1>(out, load_row<B>(src) >> c);
}

// n rows of b bytes shifted right by c pixels into rows of b + 1, byte by byte.
void shift_any(uint8_t* out, const uint8_t* src, int b, int n, int c) {
    const int back = 8 - c;
    for (int r = 0; r < n; ++r, src += b) {
        unsigned carry = 0;
        for (int i = 0; i < b; ++i) {
            const unsigned s = src[i];
            *out++ = uint8_t((s >> c) | carry);
            carry = (s << back) & 0xFF;
        }
        *out++ = uint8_t(carry);
    }
}

void shift_block(uint8_t* out, const uint8_t* src, int b, int n, int c) {
    switch (b) {
    case 1: shift_fixed<1>(out, src, n, c); return;
    case 2: shift_fixed<2>(out, src, n, c); return;
    case 3: shift_fixed<3>(out, src, n, c); return;
    case 4: shift_fixed<4>(out, src, n, c); return;
    case 5: shift_fixed<5>(out, src, n, c); return;
    case 6: shift_fixed<6>(out, src, n, c); return;
    case 7: shift_fixed<7>(out, src, n, c); return;
    default: shift_any(out, src, b, n, c); return;
    }
}

// Rows shifted right by c (1..7) pixels: b + 1 bytes, the last carrying the
// bits pushed out of the row's last source byte. The shifted rows are put
// together in a buffer and written as blocks of whole rows.
void shift_rows(PlaneWindow& w, const uint8_t* src, uint16_t dest, int b, int rows, int c) {
    std::array<uint8_t, SHIFT_BUFFER_BYTES> buffer;
    const int out_bytes = b + 1;
    const int rows_per_block = int(buffer.size()) / out_bytes;
    while (rows > 0) {
        const int n = rows < rows_per_block ? rows : rows_per_block;
        shift_block(buffer.data(), src, b, n, c);
        src += n * b;
        w.put_rows(dest, buffer.data(), uint16_t(out_bytes), uint16_t(n), VRAM_LINE_BYTES);
        dest = uint16_t(dest + n * VRAM_LINE_BYTES);
        rows -= n;
    }
}

// n rows of B bytes shifted right by c (0..7) pixels into words, byte i of
// the shifted row in bits 8i..8i+7 (B < 8 when c is not 0).
template <int B>
void words_fixed(uint64_t* out, const uint8_t* src, int n, int c) {
    for (int r = 0; r < n; ++r, src += B) out[r] = __builtin_bswap64(load_row<B>(src) >> c);
}

void words_of_rows(uint64_t* out, const uint8_t* src, int b, int n, int c) {
    switch (b) {
    case 1: words_fixed<1>(out, src, n, c); return;
    case 2: words_fixed<2>(out, src, n, c); return;
    case 3: words_fixed<3>(out, src, n, c); return;
    case 4: row_words4(out, src, n, c); return;
    case 5: words_fixed<5>(out, src, n, c); return;
    case 6: words_fixed<6>(out, src, n, c); return;
    case 7: words_fixed<7>(out, src, n, c); return;
    default: words_fixed<8>(out, src, n, c); return;
    }
}

// Patterns drawn lately, as the words of their rows at one shift, each kept
// with what it was made from: a car drawn on one page is mostly drawn with
// the same picture at the same shift on the other a frame later.
constexpr int KEPT_PATTERNS = 128;
constexpr int KEPT_ROWS = 32;
constexpr int WORD_BYTES = int(pc98::GraphicsVram::kWordBytes);
struct KeptPattern {
    uint32_t bank_version;
    std::array<uint64_t, MASKED_BLOCKS * KEPT_ROWS> words;  // block k's row r at k * rows + r
};
std::array<KeptPattern, KEPT_PATTERNS> kept_patterns{};
// What each kept pattern was made from: number and shift as one key, 0 for
// none yet; and for each key the place of its pattern plus one, 0 for none.
constexpr int SHIFTS = 8;
std::array<uint32_t, KEPT_PATTERNS> kept_keys{};
std::array<uint8_t, size_t(PATTERN_LIMIT) * SHIFTS> kept_places{};
static_assert(KEPT_PATTERNS < 256, "a place plus one fits a byte");
int kept_next = 0;

uint32_t kept_key(const Placement& p) { return uint32_t(p.number) * SHIFTS + uint32_t(p.shift) + 1; }

// Bytes of a row of p's pattern as drawn: with a shift, one more for the
// bits pushed out of the last byte (with none that byte would be 0, which
// changes nothing, so it is left out).
int drawn_row_bytes(const Placement& p) { return p.bytes_per_row + (p.shift != 0 ? 1 : 0); }

// The mask (inverted: the bits every plane keeps) and the four planes of
// p's pattern shifted right by p.shift pixels as words, the five blocks of
// p.rows words back to back (PlaneWindow::mask_planes_words); null when
// a drawn row is wider than a word or the pattern taller than a kept one.
const uint64_t* kept_words(const Placement& p) {
    if (drawn_row_bytes(p) > WORD_BYTES || p.rows > KEPT_ROWS || uint32_t(p.number) >= PATTERN_LIMIT) return nullptr;
    const uint32_t key = kept_key(p);
    uint8_t& place = kept_places[key - 1];
    size_t at;
    if (place != 0) {
        at = size_t(place - 1);
        if (kept_patterns[at].bank_version == pattern_bank_version) return kept_patterns[at].words.data();
    } else {
        // The oldest place taken over: the key kept there loses it.
        at = size_t(kept_next);
        kept_next = (kept_next + 1) % KEPT_PATTERNS;
        if (kept_keys[at] != 0) kept_places[kept_keys[at] - 1] = 0;
        kept_keys[at] = key;
        place = uint8_t(at + 1);
    }
    KeptPattern& k = kept_patterns[at];
    for (int b = 0; b < MASKED_BLOCKS; ++b)
        words_of_rows(k.words.data() + b * p.rows, p.block + b * p.plane_bytes, p.bytes_per_row, p.rows, p.shift);
    // What every plane keeps: the mask inverted.
    for (int r = 0; r < p.rows; ++r) k.words[size_t(r)] = ~k.words[size_t(r)];
    k.bank_version = pattern_bank_version;
    return k.words.data();
}

// Rows first..first + rows - 1 of the mask and the four planes, shifted
// right by p.shift pixels into rows of drawn_row_bytes, written in one
// sweep of the four planes from `dest` on.
void mask_rows(const Placement& p, int first, int rows, uint16_t dest) {
    const int b = p.bytes_per_row;
    const uint8_t* src = p.block + first * b;
    if (p.shift == 0) {
        PlaneWindow::mask_planes(dest, src, p.plane_bytes, uint16_t(b), uint16_t(rows), VRAM_LINE_BYTES);
        return;
    }
    // The shifted rows of the five blocks, a few rows at a time.
    const int out_bytes = b + 1;
    std::array<uint8_t, MASKED_BLOCKS * SHIFT_BUFFER_BYTES> buffer;
    const int rows_per_block = int(SHIFT_BUFFER_BYTES) / out_bytes;
    while (rows > 0) {
        const int n = rows < rows_per_block ? rows : rows_per_block;
        // The blocks back to back, as the pattern holds them.
        const int stride = n * out_bytes;
        for (int k = 0; k < MASKED_BLOCKS; ++k)
            shift_block(buffer.data() + k * stride, src + k * p.plane_bytes, b, n, p.shift);
        PlaneWindow::mask_planes(dest, buffer.data(), uint16_t(stride), uint16_t(out_bytes), uint16_t(n),
                                 VRAM_LINE_BYTES);
        src += n * b;
        dest = uint16_t(dest + n * VRAM_LINE_BYTES);
        rows -= n;
    }
}

// The mask clears its dots in every plane and each plane sets its own: the
// same bytes as a mask pass (C0h, tiles 0) then one pass per plane (CEh,
// CDh, CBh, C7h, tiles FFh) give, in one sweep with the charger off and
// left as those passes leave it (off, tiles FFh). Split at the bottom of
// the page if needed.
void put_masked(const Placement& p) {
    charger_load(CHARGER_OFF, 0xFF);
    const int top_rows = p.rows_before_wrap;
    const uint16_t wrapped = uint16_t(p.dest + top_rows * VRAM_LINE_BYTES - PAGE_WRAP_BYTES);
    if (const uint64_t* words = kept_words(p)) {
        const uint16_t row_bytes = uint16_t(drawn_row_bytes(p)), stride = uint16_t(p.rows);
        PlaneWindow::mask_planes_words(p.dest, words, stride, row_bytes, uint16_t(top_rows), VRAM_LINE_BYTES);
        if (p.rows > top_rows)
            PlaneWindow::mask_planes_words(wrapped, words + top_rows, stride, row_bytes, uint16_t(p.rows - top_rows),
                                           VRAM_LINE_BYTES);
        return;
    }
    mask_rows(p, 0, top_rows, p.dest);
    if (p.rows > top_rows) mask_rows(p, top_rows, p.rows - top_rows, wrapped);
}
}  // namespace

void sprite_put_opaque8(int x, int y, int n) {
    const Placement p = place(x, y, n, false);
    PlaneWindow::put_planes(p.dest, p.block + p.plane_bytes, p.plane_bytes, uint16_t(p.bytes_per_row), uint16_t(p.rows),
                            VRAM_LINE_BYTES);
}

namespace {

// A band of 16-dot squares across the whole line: 40 patterns of 16 rows
// of 2 bytes, each square's plane a column of 16 words.
constexpr int SQUARE_BYTES = 2;
constexpr int SQUARE_ROWS = 16;
constexpr int BAND_SQUARES = VRAM_LINE_BYTES / SQUARE_BYTES;
constexpr int BAND_PLANE_BYTES = SQUARE_ROWS * VRAM_LINE_BYTES;
constexpr uint16_t SQUARE_SIZE = uint16_t(SQUARE_BYTES << 8 | SQUARE_ROWS);  // as pattern_size holds it
static_assert(BAND_SQUARES % BAND_GROUP == 0);

// Each pattern's planes (past its mask) where it is a 16-dot square, else
// null; made again when the bank or the machine's memory is another.
struct SquareTable {
    bool made;
    uint32_t bank_version;
    const uint8_t* ram;
    std::array<const uint8_t*, PATTERN_LIMIT> planes;
};
SquareTable square_table{};

const std::array<const uint8_t*, PATTERN_LIMIT>& square_planes() {
    const uint8_t* ram = far_ram(0, 0);
    if (square_table.made && square_table.bank_version == pattern_bank_version && square_table.ram == ram)
        return square_table.planes;
    for (size_t n = 0; n < PATTERN_LIMIT; ++n)
        square_table.planes[n] =
            pattern_size[n] == SQUARE_SIZE ? far_ram(pattern_segment[n], 0) + SQUARE_BYTES * SQUARE_ROWS : nullptr;
    square_table.made = true;
    square_table.bank_version = pattern_bank_version;
    square_table.ram = ram;
    return square_table.planes;
}

// The band's planes one after the other, each 16 rows of the whole line.
using BandPlanes = std::array<uint8_t, PLANES * BAND_PLANE_BYTES>;

// The last band put together, the pattern numbers it was made from and the
// bank's version then: the race draws each new row of the map on one page
// and the same row on the other a frame later.
struct LastBand {
    bool made;
    uint32_t bank_version;
    std::array<int, BAND_SQUARES> numbers;
    BandPlanes planes;
};
LastBand last_band{};

bool same_as_last_band(const int* numbers) {
    return last_band.made && last_band.bank_version == pattern_bank_version &&
           std::memcmp(last_band.numbers.data(), numbers, sizeof last_band.numbers) == 0;
}

// The band of squares numbers[0..BAND_SQUARES - 1], put together again only
// when the numbers or the bank changed since the last band. Null when a
// pattern is not a 16-dot square.
const BandPlanes* band_planes(const int* numbers) {
    if (same_as_last_band(numbers)) return &last_band.planes;
    const uint8_t* squares[BAND_SQUARES];
    if (!look_up_squares(squares, square_planes().data(), numbers, BAND_SQUARES)) return nullptr;
    gather_squares(last_band.planes.data(), squares, BAND_SQUARES);
    std::memcpy(last_band.numbers.data(), numbers, sizeof last_band.numbers);
    last_band.bank_version = pattern_bank_version;
    last_band.made = true;
    return &last_band.planes;
}

// Squares numbers[0..count - 1] side by side from x on, each from its own
// pattern; false, with nothing drawn, when there are too many or one is not
// a 16-dot square.
bool put_squares(int x, int y, const int* numbers, int count) {
    if (count > BAND_SQUARES) return false;
    const uint8_t* squares[BAND_SQUARES];
    if (!look_up_squares(squares, square_planes().data(), numbers, count)) return false;
    PlaneWindow::put_squares(uint16_t(y * VRAM_LINE_BYTES + (x >> 3)), squares, uint16_t(count),
                             uint16_t(SQUARE_BYTES * SQUARE_ROWS), SQUARE_ROWS, VRAM_LINE_BYTES);
    return true;
}

}  // namespace

void sprite_put_opaque8_row(int x, int y, int step, const int* numbers, int count) {
    constexpr int square_step = 8 * SQUARE_BYTES;
    const BandPlanes* planes =
        count == BAND_SQUARES && step == square_step && (x & 7) == 0 ? band_planes(numbers) : nullptr;
    if (!planes) {
        if (step == square_step && put_squares(x, y, numbers, count)) return;
        for (int i = 0; i < count; ++i) sprite_put_opaque8(x + step * i, y, numbers[i]);
        return;
    }
    PlaneWindow::put_planes(uint16_t(y * VRAM_LINE_BYTES + (x >> 3)), planes->data(), BAND_PLANE_BYTES, VRAM_LINE_BYTES,
                            SQUARE_ROWS, VRAM_LINE_BYTES);
}

void sprite_put_square_blocks(int x, const int* lines, int blocks, const int* numbers, int count) {
    constexpr int square_step = 8 * SQUARE_BYTES;
    const uint8_t* squares[SQUARE_BLOCKS_MOST * SQUARE_BLOCK_MOST_SQUARES];
    uint32_t offsets[SQUARE_BLOCKS_MOST];
    const bool one_block = blocks <= SQUARE_BLOCKS_MOST && count <= SQUARE_BLOCK_MOST_SQUARES &&
                           look_up_squares(squares, square_planes().data(), numbers, blocks * count);
    if (!one_block) {
        for (int k = 0; k < blocks; ++k) sprite_put_opaque8_row(x, lines[k], square_step, numbers + k * count, count);
        return;
    }
    for (int k = 0; k < blocks; ++k) offsets[k] = uint16_t(lines[k] * VRAM_LINE_BYTES + (x >> 3));
    PlaneWindow::put_square_blocks(offsets, uint16_t(blocks), squares, uint16_t(count),
                                   uint16_t(SQUARE_BYTES * SQUARE_ROWS), SQUARE_ROWS, VRAM_LINE_BYTES);
}

void sprite_put8(int x, int y, int n) { put_masked(place(x, y, n, false)); }

void sprite_put(int x, int y, int n) { put_masked(place(x, y, n, true)); }

void sprite_put_wrap(int x, int y, int n) {
    Placement p = place(x, y, n, true);
    const int e = y + p.rows - int(screen_geometry.screen_lines);
    if (e > 0) p.rows_before_wrap = p.rows - e;
    put_masked(p);
}

void glyph_put(int x, int y, int code, int colour) {
    charger_set_colour(CHARGER_RMW, uint8_t(colour));
    const uint16_t seg = uint16_t(font_bank.font_segment + (code & 0xFF) * font_bank.font_glyph_paras);
    const int b = font_bank.font_size >> 8;
    const int h = font_bank.font_size & 0xFF;
    PlaneWindow w(pc98::linear(screen_geometry.vram_segment, 0));
    const uint16_t dest = uint16_t(y * VRAM_LINE_BYTES + (x >> 3));
    const uint8_t* src = far_ram(seg, 0);
    if (x & 7)
        shift_rows(w, src, dest, b, h, x & 7);
    else
        copy_rows(w, src, dest, b, h);
    charger_mode(CHARGER_OFF);
}
