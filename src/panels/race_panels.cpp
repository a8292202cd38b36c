#include "panels/race_panels.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "graphics/vsync.h"
#include "records/record_book.h"
#include "screen/game_clocks.h"
#include "screen/labels.h"
#include "sound/sound.h"
#include "text/text_layer.h"
#include "text/text_vram.h"

uint16_t message_countdown = 0;
uint16_t light_state = LIGHTS_DONE;

namespace {

constexpr uint8_t ATTR_UNLIT = 0x01;
constexpr uint8_t ATTR_RED_LIGHT = 0x41;
constexpr uint8_t ATTR_GO_LIGHT = 0x21;
constexpr int16_t PANEL_ROW = 23;
constexpr int16_t TITLE_ROW = 21;
constexpr int16_t DETAIL_ROW = 22;
constexpr int16_t LIGHT_COLUMN = 40;
constexpr int16_t TOP_LIGHT_ROW = 2;
constexpr int16_t BOTTOM_LIGHT_ROW = 6;
// tick_total at which the lights change: red after 2 s, go after 3 s, off after 6 s.
constexpr uint16_t RED_TICK = 2 * TICKS_PER_SECOND;
constexpr uint16_t GO_TICK = 3 * TICKS_PER_SECOND;
constexpr uint16_t CLEAR_TICK = 6 * TICKS_PER_SECOND;

// The jingle that goes with a lap's message.
void lap_jingle(int16_t type) {
    switch (type) {
    case MSG_LAP_TIME:
    case MSG_FASTEST_LAP: sound_effect(EFFECT_LAP); break;
    case MSG_BEST_LAP: sound_effect(EFFECT_BEST_LAP); break;
    case MSG_COURSE_RECORD: sound_effect(EFFECT_RECORD); break;
    default: break;
    }
}

struct MessageStyle {
    const char* title;
    uint8_t attribute;
};

constexpr MessageStyle MESSAGE_STYLES[] = {
    {"LAP TIME", ATTR_WHITE}, {"FASTEST LAP", 0x21},  {"BEST LAP", 0xC1},
    {"COURSE RECORD", 0x41},  {"FLYING START", 0x01}, {"PENALTY STOP", 0x01},
};

// A number as the panel row last showed it: drawn again only when it
// changed. panel_static draws the row afresh, so it forgets them all.
struct ShownNumber {
    bool shown;
    uint16_t value;
};
constexpr int TIME_PARTS = 3;  // minutes, seconds, hundredths
struct ShownPanel {
    ShownNumber lap, rank;
    std::array<ShownNumber, TIME_PARTS> lap_time, race_time;
};
ShownPanel shown_panel{};

// Whether v is to be drawn where `shown` was: with no record, always.
bool differs(ShownNumber* shown, uint16_t v) {
    if (!shown) return true;
    if (shown->shown && shown->value == v) return false;
    *shown = ShownNumber{true, v};
    return true;
}

void put_number(int16_t x, int16_t row, uint16_t v, uint8_t attribute, ShownNumber* shown) {
    if (differs(shown, v)) text_put_unum(x, row, v, 2, attribute);
}

// Minutes, seconds and hundredths of t at columns x, x + 6, x + 12; with
// `shown`, only the parts that changed.
void put_time(int16_t x, int16_t row, uint16_t t, uint8_t attribute, ShownNumber* shown = nullptr) {
    const uint16_t rest = uint16_t(t % TICKS_PER_MINUTE);
    const uint16_t parts[TIME_PARTS] = {uint16_t(t / TICKS_PER_MINUTE), uint16_t(rest / TICKS_PER_SECOND),
                                        uint16_t(rest % TICKS_PER_SECOND * 100 / TICKS_PER_SECOND)};
    for (int i = 0; i < TIME_PARTS; ++i)
        put_number(int16_t(x + 6 * i), row, parts[i], attribute, shown ? shown + i : nullptr);
}

// The message rows (TITLE_ROW and DETAIL_ROW, one after the other in text
// VRAM) as the last message left them, codes then attributes, and which
// message that was: the same message drawn again over rows left so (the
// penalty stop's countdown, frame after frame) differs only in its time.
constexpr size_t MESSAGE_ROWS_BYTES = size_t(DETAIL_ROW - TITLE_ROW + 1) * TEXT_COLUMNS * 2;
struct ShownMessage {
    bool shown;
    int16_t type, number;
    std::array<uint8_t, 2 * MESSAGE_ROWS_BYTES> rows;
};
ShownMessage shown_message{};

const uint8_t* message_codes() { return text_code_plane() + text_cell_offset(0, TITLE_ROW); }
const uint8_t* message_attributes() { return text_attr_plane() + text_cell_offset(0, TITLE_ROW); }

bool message_rows_as_left(int16_t type, int16_t number) {
    return shown_message.shown && shown_message.type == type && shown_message.number == number &&
           std::memcmp(shown_message.rows.data(), message_codes(), MESSAGE_ROWS_BYTES) == 0 &&
           std::memcmp(shown_message.rows.data() + MESSAGE_ROWS_BYTES, message_attributes(), MESSAGE_ROWS_BYTES) == 0;
}

void keep_message_rows(int16_t type, int16_t number) {
    shown_message.shown = true;
    shown_message.type = type;
    shown_message.number = number;
    std::memcpy(shown_message.rows.data(), message_codes(), MESSAGE_ROWS_BYTES);
    std::memcpy(shown_message.rows.data() + MESSAGE_ROWS_BYTES, message_attributes(), MESSAGE_ROWS_BYTES);
}

}  // namespace

void panels_reset() {
    shown_panel = {};
    shown_message = {};
    message_countdown = 0;
    light_state = LIGHTS_DONE;
    input_monitor_reset();
}

void panel_static() {
    shown_panel = {};
    text_put_ustr(2, PANEL_ROW, "ZOLTRAX", ATTR_WHITE);
    text_put_ustr(18, PANEL_ROW, "LAP:", ATTR_WHITE);
    text_put_ustr(32, PANEL_ROW, "RANK:", ATTR_WHITE);
    for (int x : {50, 68}) text_put_uchar(x, PANEL_ROW, '\'', ATTR_WHITE);
    for (int x : {56, 74}) text_put_uchar(x, PANEL_ROW, '"', ATTR_WHITE);
}

void panel_values() {
    const CarRecord& car = car_table[0];
    put_number(26, PANEL_ROW, car.lap, ATTR_WHITE, &shown_panel.lap);
    if (differs(&shown_panel.rank, uint16_t(car.rank)))
        text_put_uchar(42, PANEL_ROW, uint16_t(0x30 + car.rank), ATTR_WHITE);
    // The running lap; lap_clock has 17 entries, so the index stays inside.
    const uint16_t lap = car.lap >= 1 && car.lap <= LAPS_MAX + 1 ? car.lap : 1;
    put_time(46, PANEL_ROW, uint16_t(race_clock - car.lap_clock[lap - 1]), ATTR_WHITE, shown_panel.lap_time.data());
    put_time(64, PANEL_ROW, race_clock, ATTR_WHITE, shown_panel.race_time.data());
}

void race_message(int16_t type, int16_t number, uint16_t time) {
    // Clearing the rows and drawing this message again over the same
    // message gives what drawing only its time gives. Rows are kept only as
    // a message drawn on cleared rows leaves them: with none showing, the
    // message goes over the rows as they are.
    const bool showing = message_countdown != 0;
    const bool over_itself = showing && type != MSG_FLYING_START && message_rows_as_left(type, number);
    if (showing && !over_itself) message_clear();
    shown_message.shown = false;
    message_countdown = MESSAGE_FRAMES;
    if (type < MSG_LAP_TIME || type > MSG_PENALTY_STOP) return;
    lap_jingle(type);
    const MessageStyle& style = MESSAGE_STYLES[type];
    if (type == MSG_FLYING_START) {
        text_right(DETAIL_ROW, style.title, style.attribute);
        return;
    }
    if (!over_itself) {
        text_right(TITLE_ROW, style.title, style.attribute);
        text_put_unum(58, DETAIL_ROW, uint16_t(number), 2, style.attribute);
        text_put_ustr(64, DETAIL_ROW, "  '  \"  ", style.attribute);
    }
    put_time(64, DETAIL_ROW, time, style.attribute);
    if (showing) keep_message_rows(type, number);
}

void message_tick() {
    if (message_countdown == 0) return;
    if (--message_countdown == 0) message_clear();
}

void message_clear() { text_fill(0, TITLE_ROW, 79, DETAIL_ROW, 0x20, ATTR_WHITE); }

void draw_light(int16_t x, int16_t y, uint8_t attribute) {
    for (int16_t r = 0; r < 4; ++r) {
        for (int16_t i = 0; i < 4; ++i) {
            text_put_uchar(x - 4 + 2 * i, y + r, uint16_t(0x10 + 4 * r + i), attribute);
        }
    }
}

void start_lights_init() {
    light_state = LIGHTS_WAITING;
    draw_light(LIGHT_COLUMN, TOP_LIGHT_ROW, ATTR_UNLIT);
    draw_light(LIGHT_COLUMN, BOTTOM_LIGHT_ROW, ATTR_UNLIT);
}

void start_lights_step() {
    switch (light_state) {
    case LIGHTS_WAITING:
        if (tick_total >= RED_TICK) {
            draw_light(LIGHT_COLUMN, TOP_LIGHT_ROW, ATTR_RED_LIGHT);
            sound_effect(EFFECT_START_RED);
            light_state = LIGHTS_RED;
        }
        race_clock = 0;
        break;
    case LIGHTS_RED:
        if (tick_total >= GO_TICK) {
            draw_light(LIGHT_COLUMN, TOP_LIGHT_ROW, ATTR_UNLIT);
            draw_light(LIGHT_COLUMN, BOTTOM_LIGHT_ROW, ATTR_GO_LIGHT);
            sound_effect(EFFECT_START_GREEN);
            light_state = LIGHTS_GO;
        }
        race_clock = 0;
        break;
    case LIGHTS_GO:
        if (tick_total >= CLEAR_TICK) {
            start_lights_clear();
            light_state = LIGHTS_DONE;
        }
        break;
    default: break;
    }
}

void start_lights_clear() {
    for (int16_t row = 2; row <= 9; ++row) text_puts(36, row, "        ", ATTR_WHITE);
}
