// The tick limit stops the program in every screen, also with a key held
// down and past the wrap of the 16-bit tick counters at 65536 ticks: no
// screen waits without letting the machine's clock run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/trace_lines.h"

namespace {

namespace fs = std::filesystem;

struct Screen {
    const char* name;
    const char* keys;  // a key script; each screen is left with its keys held to the end
    int max_ticks;
    bool logos;
    bool replay;  // with course 0's golden replay (the menu then offers REPLAY second)
};

// The menu: PRACTICE, REPLAY (when there is a replay), RECORD, EXIT; the
// race starts about 1100 ticks after its course is chosen.
const Screen SCREENS[] = {
    {"logos", "0\n", 300, true, false},
    {"main_menu_key_held", "0\n10 Z\n", 70000, false, false},
    {"main_menu_idle_and_attract_title", "0\n", 70000, false, false},
    {"course_select_key_held", "0\n10 Z\n16\n40 Z\n", 70000, false, false},
    {"race_standing", "0\n10 Z\n16\n40 Z\n46\n", 70000, false, false},
    {"pause_key_held", "0\n10 Z\n16\n40 Z\n46\n1500 ESC\n", 70000, false, false},
    {"view_point_select_key_held", "0\n10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n", 70000, false, true},
    {"replay_then_view_point_select", "0\n10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n", 70000, false, true},
    {"record_list_key_held", "0\n10 DOWN\n16\n22 Z\n28\n40 DOWN\n", 70000, false, false},
    {"record_page_key_held", "0\n10 DOWN\n16\n22 Z\n28\n40 Z\n46\n80 DOWN\n", 70000, false, false},
};

class TickLimit : public ::testing::TestWithParam<Screen> {};

TEST_P(TickLimit, StopsTheRun) {
    if (!fs::exists(test_support::built_program()) || !fs::exists(test_support::built_record_book()))
        GTEST_SKIP() << "the program with its pack is not built";
    const Screen& s = GetParam();
    test_support::ScratchProgram p(std::string("tick_limit_") + s.name);
    if (s.replay) fs::copy_file(fs::path(ZOLTRAX_GOLDEN_DIR) / "zoltvtr.000", p.dir() / "zoltvtr.000");
    const std::string shot = (test_support::artifact_dir() / (std::string("tick_limit_") + s.name + ".png")).string();
    std::vector<std::string> args = {"--max-ticks=" + std::to_string(s.max_ticks), "--trace=trace.txt",
                                     "--shot=" + std::to_string(s.max_ticks - 1) + ":" + shot};
    if (!s.logos) args.push_back("-l");
    // A run that hangs is ended by a time-out far beyond its own few seconds.
    std::ofstream(p.dir() / "keys.txt") << s.keys;
    std::string command = "cd '" + p.dir().string() + "' && timeout 120 ./zoltrax --headless --keys=keys.txt";
    for (const std::string& a : args) command += " '" + a + "'";
    const int status = std::system((command + " >out.txt 2>err.txt").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(test_support::read_file(p.dir() / "err.txt"), "tick limit reached\n");

    // A race goes on at its pace, a frame every two ticks, through the wrap.
    const std::vector<std::string> trace = test_support::read_lines(p.dir() / "trace.txt");
    if (std::string(s.name) != "race_standing") return;
    int64_t last = -1, irregular = 0;
    for (const std::string& line : trace) {
        if (!test_support::is_frame_line(line)) continue;
        const int64_t tick = std::stoll(line.substr(line.find(" tick=") + 6));
        if (last >= 0 && tick - last != 2) ++irregular;
        last = tick;
    }
    EXPECT_EQ(irregular, 0);
    EXPECT_GE(last, s.max_ticks - 2);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, TickLimit, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<Screen>& screen) { return std::string(screen.param.name); });

}  // namespace
