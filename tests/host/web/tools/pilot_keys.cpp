// A practice race on course 0 as a key script for the page: the keys of a
// player who drives like the pilot, each held at least as long as a front
// end with a keyboard holds a tap (so the page's keys act exactly as the
// script's), shifted to the program's ticks. The program races it to the
// end and keeps a new record and its replay; the page tests then press the
// same keys and expect the same files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "host/common/key_codes.h"
#include "host/common/key_holder.h"
#include "host/web/web_build.h"
#include "support/program_runner.h"
#include "support/race_machine.h"

namespace {

namespace fs = std::filesystem;

// The menus' keys before the race: PRACTICE, course 0 (each held eight ticks).
constexpr const char* MENU_KEYS = "40 Z\n48\n80 Z\n88\n";

// The pilot's keys, each press lasting at least a tap's retraces.
class TapHeldPilot {
public:
    std::vector<uint8_t> operator()(uint64_t tick) {
        std::set<uint8_t> now;
        for (uint8_t k : player_(tick)) now.insert(k);
        for (const auto& [key, since] : pressed_)
            if (!now.count(key) && tick - since < KeyHolder::kTapRetraces) now.insert(key);
        std::map<uint8_t, uint64_t> still;
        for (uint8_t k : now) still[k] = pressed_.count(k) ? pressed_[k] : tick;
        pressed_ = still;
        held[tick] = std::vector<uint8_t>(now.begin(), now.end());
        return held[tick];
    }
    std::map<uint64_t, std::vector<uint8_t>> held;

private:
    ScriptedPlayer player_;
    std::map<uint8_t, uint64_t> pressed_;
};

TEST(PilotKeys, APracticeRaceAsAKeyScriptFinishesWithANewRecord) {
    if (!RaceMachine::data_built()) GTEST_SKIP() << "the program with its pack is not built";
    TapHeldPilot pilot;
    int64_t first_in_process = 0;
    {
        RaceMachine m("pilot_keys");
        ASSERT_TRUE(m.start_up(3));
        m.host.keys = std::ref(pilot);
        ASSERT_EQ(run_race(0, 3, 1, 0), 0);
        first_in_process = m.frame_ticks().at(0);
    }
    // Where the program's race starts after the menus' keys.
    test_support::ScratchProgram probe("pilot_probe");
    probe.run({"-l", "--max-ticks=1200", "--trace=trace.txt"}, MENU_KEYS);
    const std::vector<std::string> lines = test_support::read_lines(probe.dir() / "trace.txt");
    int64_t first = -1;
    for (const std::string& l : lines)
        if (l.rfind("frame ", 0) == 0 && first < 0) first = std::stoll(l.substr(l.find(" tick=") + 6));
    ASSERT_GT(first, 0);

    std::string script = MENU_KEYS;
    const std::vector<uint8_t>* last = nullptr;
    for (const auto& [tick, keys] : pilot.held) {
        if (last && *last == keys) continue;
        script += std::to_string(int64_t(tick) - first_in_process + first);
        for (uint8_t k : keys) {
            script += ' ';
            script += key_codes::name_of(k);
        }
        script += "\n";
        last = &keys;
    }
    test_support::ScratchProgram p("pilot_race");
    const int64_t end = int64_t(pilot.held.rbegin()->first) - first_in_process + first + 300;
    const test_support::ProgramRun r = p.run({"-l", "--max-ticks=" + std::to_string(end), "--trace=trace.txt"}, script);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const std::vector<std::string> race = test_support::read_lines(p.dir() / "trace.txt");
    ASSERT_FALSE(race.empty());
    EXPECT_NE(std::find(race.begin(), race.end(), "end result=0"), race.end());
    EXPECT_NE(test_support::read_file(p.dir() / "zolt.dat"), test_support::read_file(RaceMachine::built_book()));
    EXPECT_TRUE(fs::exists(p.dir() / "zoltvtr.000"));

    fs::create_directories(web_test::page_test_dir());
    std::ofstream(web_test::page_test_dir() / "pilot_keys.txt") << script;
    fs::copy_file(p.dir() / "zolt.dat", web_test::page_test_dir() / "pilot_book.dat",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(p.dir() / "zoltvtr.000", web_test::page_test_dir() / "pilot_replay.000",
                  fs::copy_options::overwrite_existing);
}

}  // namespace
