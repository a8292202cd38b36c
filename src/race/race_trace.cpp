#include "race/race_trace.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/bus.h"
#include "records/record_book.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"

namespace {

constexpr uint16_t TRACE_PORT = 0xE9;
constexpr uint16_t TICK_PORT = 0xEA;  // four bytes, low byte first
constexpr uint8_t TRACE_PRESENT = 0xE9;

// "00" to "99", two characters each.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[size_t(2 * i)] = char('0' + i / 10);
        pairs[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

// A trace line put together in place: text and decimal numbers.
class LineWriter {
public:
    explicit LineWriter(char* out) : out_(out), p_(out) {}

    LineWriter& text(const char* t) {
        while (*t) *p_++ = *t++;
        return *this;
    }
    // Two digits a step, from the last, through a table of "00" to "99".
    LineWriter& number(uint32_t v) {
        int n = 1;
        for (uint32_t rest = v; rest >= 10; rest /= 10) ++n;
        char* digit = p_ + n;
        p_ = digit;
        for (; v >= 100; v /= 100) {
            digit -= 2;
            std::memcpy(digit, &kDigitPairs[2 * (v % 100)], 2);
        }
        if (v >= 10)
            std::memcpy(digit - 2, &kDigitPairs[2 * v], 2);
        else
            digit[-1] = char('0' + v);
        return *this;
    }
    LineWriter& number(int32_t v) {
        if (v < 0) {
            *p_++ = '-';
            return number(uint32_t(0) - uint32_t(v));
        }
        return number(uint32_t(v));
    }
    LineWriter& number(int16_t v) { return number(int32_t(v)); }
    LineWriter& number(uint16_t v) { return number(uint32_t(v)); }
    // A space, then the number.
    template <class T>
    LineWriter& field(T v) {
        *p_++ = ' ';
        return number(v);
    }
    int length() const { return int(p_ - out_); }

private:
    char* out_;
    char* p_;
};

constexpr size_t FIELDS_PER_CAR = 12;

// A number's text as a frame line last had it (a space, then its digits),
// kept while the number stays: most of a frame's numbers are those of the
// frame before.
struct KeptField {
    int64_t value = INT64_MIN;  // no field's number: the first is put together
    uint32_t length = 0;
    std::array<char, 16> text{};
};
KeptField kept_fields[CAR_COUNT][FIELDS_PER_CAR];

// The field's text at `p` (all its 16 bytes, of which its length count).
char* put_kept(char* p, KeptField& kept, int32_t value) {
    if (value != kept.value) {
        kept.value = value;
        LineWriter text(kept.text.data());
        text.field(value);
        kept.length = uint32_t(text.length());
    }
    std::memcpy(p, kept.text.data(), sizeof kept.text);
    return p + kept.length;
}

// A car's numbers in the order of its part of the frame line.
std::array<int32_t, FIELDS_PER_CAR> car_fields(const CarRecord& car, int16_t d) {
    return {car.x[d], car.y[d], car.wraps[d], car.speed, car.heading, car.steer,
            car.skid, car.spin, car.level[d], car.lap,   car.rank,    car.target};
}

char trace_line[RACE_TRACE_LINE_BYTES];

void put_text(const char* text, int length) { outportsb(TRACE_PORT, text, size_t(length)); }

uint32_t machine_tick() {
    uint32_t tick = 0;
    for (uint16_t i = 0; i < 4; ++i) tick |= uint32_t(inportb(uint16_t(TICK_PORT + i))) << (8 * i);
    return tick;
}

}  // namespace

bool race_trace_attached() { return inportb(TRACE_PORT) == TRACE_PRESENT; }

void race_trace_start(int16_t course, int16_t opponent_count, int16_t live, int16_t view) {
    if (!race_trace_attached()) return;
    LineWriter line(trace_line);
    line.text("race course=").number(course).text(" opponents=").number(opponent_count);
    line.text(" live=").number(live).text(" view=").number(view).text("\n");
    put_text(trace_line, line.length());
}

int race_trace_frame_line_exact(char* out, uint32_t frame, int32_t tick, int16_t opponent_count, int16_t d) {
    LineWriter line(out);
    line.text("frame ").number(frame).text(" tick=").number(tick);
    line.text(" clock=").number(race_clock).text(" total=").number(tick_total);
    for (int16_t k = 0; k <= opponent_count && k < CAR_COUNT; ++k) {
        line.text(" |");
        for (int32_t v : car_fields(car_table[k], d)) line.field(v);
    }
    line.text("\n");
    return line.length();
}

int race_trace_frame_line(char* out, uint32_t frame, int32_t tick, int16_t opponent_count, int16_t d) {
    LineWriter head(out);
    head.text("frame ").number(frame).text(" tick=").number(tick);
    head.text(" clock=").number(race_clock).text(" total=").number(tick_total);
    char* p = out + head.length();
    for (int16_t k = 0; k <= opponent_count && k < CAR_COUNT; ++k) {
        std::memcpy(p, " |", 2);
        p += 2;
        const auto fields = car_fields(car_table[k], d);
        for (size_t f = 0; f < FIELDS_PER_CAR; ++f) p = put_kept(p, kept_fields[k][f], fields[f]);
    }
    *p++ = '\n';
    return int(p - out);
}

void race_trace_frame(uint32_t frame, int16_t opponent_count, int16_t d) {
    if (!race_trace_attached()) return;
    put_text(trace_line, race_trace_frame_line(trace_line, frame, int32_t(machine_tick()), opponent_count, d));
}

void race_trace_end(int16_t result) {
    if (!race_trace_attached()) return;
    LineWriter line(trace_line);
    line.text("end result=").number(result).text("\n");
    put_text(trace_line, line.length());
}
