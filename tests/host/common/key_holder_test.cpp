// Keys onto the key table: a quick tap is held for the retraces the menus
// need to see it, a long press lets go at once, a press again keeps it down.
#include <gtest/gtest.h>

#include "host/common/key_codes.h"
#include "host/common/key_holder.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace {

using key_codes::ESC;

struct Step {
    const char* what;
    int retraces_before;  // retraces counted before the event
    bool press;           // else a release
};

// Whether ESC is down after each of `steps`, then after each retrace up to
// kTapRetraces more.
std::vector<bool> esc_states(const std::vector<Step>& steps) {
    pc98::Machine m;
    KeyHolder keys;
    std::vector<bool> states;
    for (const Step& s : steps) {
        for (int i = 0; i < s.retraces_before; ++i) keys.retrace(m);
        if (s.press)
            keys.press(m, ESC, false);
        else
            keys.release(m, ESC);
        states.push_back(m.keyboard().key_down(ESC));
    }
    for (uint64_t i = 0; i < KeyHolder::kTapRetraces; ++i) {
        keys.retrace(m);
        states.push_back(m.keyboard().key_down(ESC));
    }
    return states;
}

TEST(KeyHolder, TapsAreHeldForTheRetracesTheMenusNeed) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> expected;
    } cases[] = {
        {"tap", {{"down", 0, true}, {"up", 1, false}}, {true, true, true, true, false, false}},
        {"long press", {{"down", 0, true}, {"up", 5, false}}, {true, false, false, false, false, false}},
        {"pressed again while held for a tap",
         {{"down", 0, true}, {"up", 1, false}, {"down", 1, true}},
         {true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(esc_states(c.steps), c.expected) << c.name;
}

TEST(KeyHolder, ReleaseAllLetsATapGoAtOnce) {
    pc98::Machine m;
    KeyHolder keys;
    keys.press(m, ESC, false);
    keys.release(m, ESC);
    keys.release_all(m);
    EXPECT_FALSE(m.keyboard().key_down(ESC));
    keys.retrace(m);
    EXPECT_FALSE(m.keyboard().key_down(ESC));
}

TEST(KeyHolder, APressPutsItsCharacterInTheDosBuffer) {
    pc98::Machine m;
    KeyHolder keys;
    keys.press(m, key_codes::RETURN, false);
    EXPECT_TRUE(m.keyboard().has_char());
}

}  // namespace
