#include "race/race_trace.h"

#include <array>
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

// The longest frame line: the head, every car of twelve numbers (eleven
// 16-bit ones and one 32-bit one, each with its sign) and the line feed.
constexpr int HEAD_CHARS = int(sizeof("frame  tick= clock= total=")) + 10 + 11 + 5 + 5;
constexpr int CAR_CHARS = int(sizeof(" | ")) + 11 * 7 + 1 + 11;
char trace_line[HEAD_CHARS + CAR_COUNT * CAR_CHARS + 2];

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

void race_trace_frame(uint32_t frame, int16_t opponent_count, int16_t d) {
    if (!race_trace_attached()) return;
    const int32_t tick = int32_t(machine_tick());
    LineWriter line(trace_line);
    line.text("frame ").number(frame).text(" tick=").number(tick);
    line.text(" clock=").number(race_clock).text(" total=").number(tick_total);
    for (int16_t k = 0; k <= opponent_count && k < CAR_COUNT; ++k) {
        const CarRecord& car = car_table[k];
        line.text(" |").field(car.x[d]).field(car.y[d]).field(car.wraps[d]).field(car.speed);
        line.field(car.heading).field(car.steer).field(car.skid).field(car.spin).field(car.level[d]);
        line.field(car.lap).field(car.rank).field(car.target);
    }
    line.text("\n");
    put_text(trace_line, line.length());
}

void race_trace_end(int16_t result) {
    if (!race_trace_attached()) return;
    LineWriter line(trace_line);
    line.text("end result=").number(result).text("\n");
    put_text(trace_line, line.length());
}
