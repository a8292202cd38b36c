/*
 * Checks the record page and the record list against course records set up in global tables. The
 * page tests call page_template_fill and read text and colours back from PAGE_TEMPLATE. The scroll
 * and list tests queue keys with Script first, then call a screen function that runs until those
 * keys end it. Outside the cursor row, records of the player, car 0, are expected white, and those
 * missing or held by another car grey.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "machine/graphic_gdc.h"
#include "records/record_book.h"
#include "shell/record_screens.h"
#include "shell/shell_fixture.h"
#include "text/str_format.h"

namespace {

using namespace shell_test;

std::string chars(int line, int column, int count) {
    return std::string(reinterpret_cast<const char*>(PAGE_TEMPLATE[line]) + column, size_t(count));
}
// A line holds its characters, a NUL at PAGE_COLUMNS, then one colour per character: with 40
// columns the colour of column 2 is at index 43.
int colour(int line, int column) { return PAGE_TEMPLATE[line][PAGE_COLUMNS + 1 + column]; }
// The one colour of a run of characters, or -1 when they differ.
int run_colour(int line, int column, int count) {
    for (int i = 1; i < count; ++i)
        if (colour(line, column + i) != colour(line, column)) return -1;
    return colour(line, column);
}
std::string time_text(uint16_t t) { return std::string(format_time(t), 8); }

constexpr int WHITE = 7;
constexpr int GREY = 15;

class RecordScreens : public ShellScreen {
protected:
    // Course 2, three laps: lap record of car 2, lap 2 held by car 1, the
    // player's best lap missing, lap 3 of the player's best race missing.
    RecordScreens() {
        CourseRecord& c = course_table[2];
        c.race_laps = 3;
        c.record_lap = 1000;
        c.record_lap_car = 2;
        c.best_lap = NO_TIME;
        c.record_total = 5000;
        c.record_total_car = 0;
        c.best_total = 6000;
        for (int k = 0; k <= LAPS_MAX; ++k) {
            c.record_by_lap[k] = c.best_by_lap[k] = NO_TIME;
            c.record_by_lap_car[k] = 0;
        }
        for (int k = 0; k < 16; ++k) c.record_splits[k] = c.best_splits[k] = NO_TIME;
        const uint16_t by_lap[3] = {1000, 1100, 1200}, best[3] = {1050, 1150, NO_TIME};
        const uint16_t splits[3] = {1000, 1300, 1200}, best_splits[3] = {1050, 1150, 1400};
        // The by-lap arrays are indexed by lap number while the splits start at 0: lap 2 is
        // record_by_lap[2] but record_splits[1].
        for (int k = 1; k <= 3; ++k) {
            c.record_by_lap[k] = by_lap[k - 1];
            c.best_by_lap[k] = best[k - 1];
            c.record_splits[k - 1] = splits[k - 1];
            c.best_splits[k - 1] = best_splits[k - 1];
        }
        c.record_by_lap_car[2] = 1;
        for (auto& row : c.best_ranking)
            for (auto& slot : row) slot = -1;
        c.best_ranking[0][0] = 0;
        c.best_ranking[0][1] = 2;
        c.best_ranking[16][0] = 2;
        c.best_ranking[16][1] = 0;
    }
};

TEST_F(RecordScreens, PageTemplateGreysWhatIsMissingOrNotThePlayers) {
    page_template_fill(2);
    const struct {
        int line, column;
        uint16_t time;
        int colour;
        const char* why;
    } times[] = {
        {3, 2, 1000, GREY, "lap record of another car"},
        {3, 12, NO_TIME, GREY, "no best lap"},
        {3, 22, 5000, WHITE, "the player's race record"},
        {3, 32, 6000, WHITE, "best total"},
        {8, 5, 1000, WHITE, "lap 1 record, the player's"},
        {9, 5, 1100, GREY, "lap 2 record held by car 1"},
        {8, 23, 1000, WHITE, "split of lap 1 equals its lap record"},
        {9, 23, 1300, GREY, "split of lap 2 slower than the lap record"},
        {10, 14, NO_TIME, GREY, "lap 3 missing in the best race"},
        {11, 5, NO_TIME, GREY, "lap 4 of a 3-lap course"},
        {24, 5, 3300, GREY, "lap record sum: one lap held by another car"},
        {24, 14, NO_TIME, GREY, "best sum with a missing lap"},
        {24, 23, 3500, WHITE, "split sum, laps 1 to 3 only"},
        {24, 32, 3600, WHITE, "best split sum"},
    };
    for (const auto& t : times) {
        EXPECT_EQ(chars(t.line, t.column, 8), time_text(t.time)) << t.why;
        EXPECT_EQ(run_colour(t.line, t.column, 8), t.colour) << t.why;
    }
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(run_colour(7 + k, 1, 2), k > 3 ? GREY : WHITE) << "lap number " << k;
    // Ranking row j is white while j is below race_laps, here rows 0 to 2; row 16 is white even on
    // a 3-lap course.
    for (int j = 0; j <= 16; ++j)
        EXPECT_EQ(run_colour(28 + j, 2, 5), j >= 3 && j != 16 ? GREY : WHITE) << "ranking row " << j;
    // Slots lie 4 columns apart from column 10. Number 10 is the player's car and white; 12 is car
    // 2 and grey.
    const struct {
        int line, column;
        const char* text;
        int colour;
    } slots[] = {
        {28, 10, "10", WHITE}, {28, 14, "12", GREY},  {28, 18, "??", GREY},
        {44, 10, "12", GREY},  {44, 14, "10", WHITE}, {30, 10, "??", GREY},
    };
    for (const auto& s : slots) {
        EXPECT_EQ(chars(s.line, s.column, 2), s.text) << s.line << ":" << s.column;
        EXPECT_EQ(run_colour(s.line, s.column, 2), s.colour) << s.line << ":" << s.column;
    }
    // Every line is 40 characters and a NUL; the headings keep their text.
    for (int line = 0; line < PAGE_LINES; ++line) EXPECT_EQ(PAGE_TEMPLATE[line][PAGE_COLUMNS], 0) << line;
    EXPECT_EQ(chars(26, 0, 7), "RANKING");
}

// Course 2 leaves all five checked fields grey, so a fill that only added grey and never reset to
// white would fail here.
TEST_F(RecordScreens, RefillingForAnotherCourseStartsWhite) {
    page_template_fill(2);
    course_table[5].race_laps = 16;
    for (auto& row : course_table[5].best_ranking)
        for (auto& slot : row) slot = 0;
    course_table[5].record_lap = course_table[5].best_lap = 100;
    course_table[5].record_total = course_table[5].best_total = 2000;
    page_template_fill(5);
    EXPECT_EQ(run_colour(3, 2, 8), WHITE);
    EXPECT_EQ(run_colour(3, 12, 8), WHITE);
    EXPECT_EQ(run_colour(23, 1, 2), WHITE);       // lap 16 is raced
    EXPECT_EQ(run_colour(28 + 15, 2, 5), WHITE);  // and so is ranking row 15
    EXPECT_EQ(run_colour(30, 10, 2), WHITE);
}

// A car number shows as the first two characters of its "%02u" text; the
// empty slot's value as "??".
TEST_F(RecordScreens, RankingNumbersAreTheFirstTwoCharactersOfTheirText) {
    const uint16_t numbers[] = {0, 7, 10, 99, 100, 123, 999, 1000, 32767, 32768, 65534, 65535, 40000, 5, 64, 11};
    for (size_t round = 0; round < std::size(numbers) / CAR_COUNT; ++round) {
        for (int16_t n = 0; n < CAR_COUNT; ++n) {
            course_table[2].best_ranking[0][n] = n;
            // The cast turns 40000 into a negative number, yet the page must show the unsigned
            // text, so "40". Likewise 7 gives "07" and 100 gives "10".
            car_table[n].car_number = int16_t(numbers[round * CAR_COUNT + size_t(n)]);
        }
        page_template_fill(2);
        for (int n = 0; n < CAR_COUNT; ++n) {
            const uint16_t v = numbers[round * CAR_COUNT + size_t(n)];
            char text[8];
            str_format(text, "%02u", {v});
            EXPECT_EQ(chars(28, 10 + 4 * n, 2), v == 65535 ? "??" : std::string(text, 2)) << v;
        }
    }
}

class RecordPage : public RecordScreens {
protected:
    // The display start counts 16-bit words, and a line of 640 dots takes 40 of them.
    uint32_t shown_line() const { return machine.gdc().area(0).start / 40; }
};

TEST_F(RecordPage, ScrollStopsAtBothEndsOneLinePerFourFrames) {
    const struct {
        uint16_t from;
        uint8_t key;
        uint16_t to;
    } cases[] = {{20, key_codes::DOWN, PAGE_SCROLL_MAX}, {6, key_codes::UP, 0}};
    for (const auto& c : cases) {
        page_scroll = c.from;
        std::vector<uint64_t> steps;
        uint16_t seen = c.from;
        // Notes the tick of each change of page_scroll. The lambda refers to locals of this round,
        // so host.watch must be cleared before they go out of scope.
        host.watch = [&](uint64_t tick) {
            if (page_scroll != seen) steps.push_back(tick);
            seen = page_scroll;
        };
        // Held longer than the scroll takes, then ESC.
        const int lines = std::abs(int(c.to) - int(c.from));
        // Going up from 6 takes 6 lines, so the key is held 8 * 6 + 40 = 88 ticks; the spare 40
        // would show up a scroll that ran past its end.
        Script(host, now()).tap({c.key}, 8 * lines + 40).tap({key_codes::ESC});
        record_list_show(2);
        host.watch = nullptr;
        EXPECT_EQ(page_scroll, c.to) << int(c.key);
        ASSERT_EQ(steps.size(), size_t(lines)) << int(c.key);
        for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 8u) << int(c.key) << " " << i;
        EXPECT_EQ(shown_line(), 0u);  // the page is left at start line 0
    }
}

TEST_F(RecordPage, OpensAtTheKeptScrollAndConfirmDoesNothing) {
    page_scroll = 9;
    uint32_t line_while_open = 0;
    host.watch = [&](uint64_t) {
        // Keeps the first start line that is not 0, because the page goes back to 0 when it
        // closes.
        if (line_while_open == 0) line_while_open = shown_line();
    };
    Script s(host, now());
    s.tap({key_codes::Z}).tap({key_codes::ESC});
    // The script ends 6 ticks after the last release, so this is when ESC is let go. Had Z closed
    // the page, the call would have returned before it.
    const uint64_t esc_release = s.end() - 6;
    record_list_show(2);
    host.watch = nullptr;
    EXPECT_EQ(page_scroll, 9u);
    EXPECT_EQ(line_while_open, 16u * 9);
    EXPECT_GE(uint64_t(machine.tick()), esc_release);
}

TEST_F(RecordScreens, ListRowsGreyWhatThePlayerDoesNotHold) {
    for (auto& c : course_table) {
        c.record_lap = c.record_total = NO_TIME;
        c.best_rank = BEST_RANK_NONE;
    }
    course_table[4].record_lap = 900;
    course_table[4].record_lap_car = 0;
    course_table[4].record_total = 4000;
    course_table[4].record_total_car = 3;
    course_table[4].best_rank = 1;
    course_table[6].best_rank = 2;
    record_cursor = 0;
    Script(host, now()).tap({key_codes::UP}).tap({key_codes::Z});
    // The cursor is kept between calls: the next UP starts from 15 and gives 14.
    EXPECT_EQ(record_list_select(), 15);  // up from the first course wraps
    const struct {
        int course;
        int x;
        LabelColours want;
        const char* what;
    } cells[] = {
        {0, 24, GREY_LABEL, "never raced: ROUND"},    {0, 72, GREY_LABEL, "never raced: name"},
        {0, 296, GREY_LABEL, "no lap record"},        {0, 584, GREY_LABEL, "no rank"},
        {4, 24, WHITE_LABEL, "ranked course"},        {4, 296, WHITE_LABEL, "the player's lap record"},
        {4, 440, GREY_LABEL, "race record of car 3"}, {4, 584, WHITE_LABEL, "won"},
        {6, 584, GREY_LABEL, "second place"},         {15, 24, HIGHLIGHTED, "cursor row"},
        {15, 584, HIGHLIGHTED, "cursor row"},
    };
    for (const auto& c : cells) EXPECT_EQ(label_at_x(c.x, 80 + 16 * c.course), c.want) << c.what;

    // On the cursor row the bar lies under both digits of the rank.
    Script(host, now()).tap({key_codes::UP}).tap({key_codes::Z});
    EXPECT_EQ(record_list_select(), 14);
    course_table[14].best_rank = 3;
    // Course 14 got its rank after the last call. Going DOWN to 15 and UP again brings the cursor
    // onto its row anew with the rank in place.
    Script(host, now()).tap({key_codes::DOWN}).tap({key_codes::UP}).tap({key_codes::Z});
    EXPECT_EQ(record_list_select(), 14);
    EXPECT_EQ(label_at_x(584, 80 + 16 * 14), HIGHLIGHTED);
    EXPECT_EQ(label_at_x(600, 80 + 16 * 14), HIGHLIGHTED);
    EXPECT_EQ(label_at_x(600, 80 + 16 * 6), GREY_LABEL);
}

}  // namespace
