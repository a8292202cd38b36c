#include <gtest/gtest.h>

#include "screen/game_exit.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

const char* const ITEM_TEXT[5] = {"CHAMPIONSHIP", "PRACTICE", "REPLAY", "RECORD", "EXIT"};

class MainMenu : public ShellScreen {
protected:
    LabelColours item(int i) { return label_centred_colours(184 + 32 * i, ITEM_TEXT[i]); }
};

TEST_F(MainMenu, CursorStepsOverTheEntriesThatCannotBeChosen) {
    const struct {
        bool replays;
        uint16_t start;
        int ups, downs;
        int16_t chosen;
    } cases[] = {
        {false, MENU_PRACTICE, 0, 1, MENU_RECORD},  // REPLAY is skipped going down
        {false, MENU_RECORD, 1, 0, MENU_PRACTICE},  // and going up
        {true, MENU_PRACTICE, 0, 1, MENU_REPLAY},    {true, MENU_RECORD, 1, 0, MENU_REPLAY},
        {false, MENU_PRACTICE, 1, 0, MENU_EXIT},  // CHAMPIONSHIP is never reached
        {true, MENU_PRACTICE, 1, 0, MENU_EXIT},      {false, MENU_EXIT, 0, 1, MENU_PRACTICE},
        {true, MENU_PRACTICE, 0, 4, MENU_PRACTICE},   // a full turn down
        {false, MENU_PRACTICE, 3, 0, MENU_PRACTICE},  // a full turn up without REPLAY
        {true, MENU_PRACTICE, 4, 0, MENU_PRACTICE},
    };
    for (const auto& c : cases) {
        if (c.replays)
            touch("zoltvtr.003");
        else
            std::filesystem::remove("zoltvtr.003");
        menu_cursor = c.start;
        Script s(host, now());
        s.taps(key_codes::UP, c.ups).taps(key_codes::DOWN, c.downs).tap({key_codes::Z});
        const int16_t got = main_menu();
        const std::string name = std::string(c.replays ? "replays " : "none ") + std::to_string(c.start) + " up " +
                                 std::to_string(c.ups) + " down " + std::to_string(c.downs);
        EXPECT_EQ(got, c.chosen) << name;
        EXPECT_EQ(menu_cursor, uint16_t(c.chosen)) << name;
        // The chosen entry is the one highlighted; CHAMPIONSHIP always grey,
        // REPLAY grey only without replay files.
        for (int i = 0; i < 5; ++i) {
            LabelColours want = WHITE_LABEL;
            if (i == c.chosen)
                want = HIGHLIGHTED;
            else if (i == MENU_CHAMPIONSHIP || (i == MENU_REPLAY && !c.replays))
                want = GREY_LABEL;
            EXPECT_EQ(item(i), want) << name << " item " << i;
        }
    }
}

TEST_F(MainMenu, ButtonsActWhenReleased) {
    const struct {
        bool swapped;
        uint8_t key;
        int16_t chosen;
    } cases[] = {
        {false, key_codes::Z, MENU_RECORD},
        {true, key_codes::X, MENU_RECORD},   // -r: the brake button chooses
        {false, key_codes::ESC, MENU_EXIT},  // ESC ends the program from any entry
    };
    for (const auto& c : cases) {
        game_options.confirm_mask = c.swapped ? IN_BRAKE : IN_ACCEL;
        game_options.cancel_mask = c.swapped ? IN_ACCEL : IN_BRAKE;
        menu_cursor = MENU_PRACTICE;
        Script s(host, now());
        // The cancel button does nothing here, then a long press of the key.
        s.tap({c.swapped ? key_codes::Z : key_codes::X}).tap({key_codes::DOWN}).tap({c.key}, 90, 6);
        const uint64_t release = s.end() - 6;
        EXPECT_EQ(main_menu(), c.chosen) << int(c.key);
        EXPECT_GE(uint64_t(machine.tick()), release) << int(c.key);
        EXPECT_EQ(menu_cursor, uint16_t(MENU_RECORD)) << int(c.key);
    }
}

}  // namespace
