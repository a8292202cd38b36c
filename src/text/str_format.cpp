/*
 * Expands a format string into dst in one forward pass, taking argument words in the order the
 * conversions ask for them. Numeric fields go from str_format through put_number to
 * divide_by_base, which yields one digit per call, lowest first. Nothing here tracks the room left
 * in dst, so the caller must size it for the widths and strings used.
 */
#include "text/str_format.h"

DivideResult divide_by_base(uint32_t value, uint16_t base) {
    // High word first; its remainder carries into the low word's division,
    // so each step is a 32-by-16 division with a 16-bit quotient.
    const uint16_t high = uint16_t(value >> 16);
    const uint16_t low = uint16_t(value);
    const uint16_t q_high = uint16_t(high / base);
    // The remainder is below base, so the second quotient fits 16 bits. 100000 by 10: high 1 gives
    // q_high 0, carried is 100000, q_low 10000, remainder 0.
    const uint32_t carried = (uint32_t(high % base) << 16) | low;
    const uint16_t q_low = uint16_t(carried / base);
    return {(uint32_t(q_high) << 16) | q_low, uint16_t(carried % base)};
}

namespace {

// Hands out the argument words in order; a missing argument reads as 0.
class ArgReader {
public:
    ArgReader(const FormatArg* begin, const FormatArg* end) : it_(begin), end_(end) {}
    uint16_t word() { return it_ == end_ ? 0 : (it_++)->word; }
    const char* text() {
        if (it_ == end_) return "";
        const char* t = (it_++)->text;
        return t ? t : "";
    }

private:
    const FormatArg* it_;
    const FormatArg* end_;
};

// Writes `value` right-aligned into exactly `width` positions ending before `end`.
void put_number(char* field, unsigned width, uint32_t value, uint16_t base, char pad) {
    char* p = field + width;
    // The first digit is written before any test, so 0 still prints one digit and width must be at
    // least 1. Digits that do not fit are dropped: 1234 in width 2 gives 34.
    do {
        const DivideResult d = divide_by_base(value, base);
        *--p = char(d.remainder < 10 ? '0' + d.remainder : 'A' + d.remainder - 10);
        value = d.quotient;
    } while (p != field && value != 0);
    while (p != field) *--p = pad;
}

}  // namespace

void str_format(char* dst, const char* format, std::initializer_list<FormatArg> args) {
    ArgReader arg(args.begin(), args.end());
    const char* f = format;
    for (;;) {
        while (*f != '\0' && *f != '%') *dst++ = *f++;
        if (*f == '\0') break;
        ++f;  // '%'

        char pad = ' ';
        if (*f == '0') {
            pad = '0';
            ++f;
        }
        uint8_t width = 0;
        while (*f >= '0' && *f <= '9') width = uint8_t(width * 10 + (*f++ - '0'));
        bool is_long = false;
        if (*f == 'l') {
            is_long = true;
            ++f;
        }
        const char conv = *f;
        if (conv == '\0') break;  // the format ended inside the conversion
        ++f;

        if (conv == 's') {
            // For text the width is a minimum: a longer string is copied whole, a shorter one gets
            // blanks on its right, even after a 0 flag.
            const char* s = arg.text();
            unsigned length = 0;
            while (*s != '\0') {
                *dst++ = *s++;
                ++length;
            }
            for (; length < width; ++length) *dst++ = ' ';
        } else if (conv == 'c') {
            *dst++ = char(arg.word() & 0xFF);
        } else if (static_cast<unsigned char>(conv) < '0') {
            *dst++ = conv;
        } else {
            uint32_t value = arg.word();
            if (is_long) value |= uint32_t(arg.word()) << 16;
            const uint16_t base = conv == 'b' ? 2 : (conv == 'x' || conv == 'X') ? 16 : 10;
            // A number without a width uses up its argument words but writes nothing.
            if (width != 0) {
                put_number(dst, width, value, base, pad);
                dst += width;
            }
        }
    }
    *dst = '\0';
}
