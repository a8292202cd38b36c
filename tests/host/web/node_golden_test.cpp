// The golden replays played back by the node build of the program: the same
// race, frame for frame with the same drawn pages, and the same sound as
// the native program's.
#include <gtest/gtest.h>

#include "host/web/web_build.h"
#include "shell/golden_playback.h"

namespace {

using namespace golden;

class NodeGolden : public ::testing::TestWithParam<GoldenRace> {};

TEST_P(NodeGolden, PlaysTheStoredRaceAndSoundsTheSame) {
    if (!web_test::node_program_built()) GTEST_SKIP() << "the browser build is not there: ./build.sh web";
    const GoldenRace& g = GetParam();
    const std::vector<std::string> expected = test_support::read_lines(golden_dir() / trace_name(g.course));
    ASSERT_GT(frame_count(expected), 500u);
    const Playback b = play_back(g, golden_dir() / replay_name(g.course), frame_count(expected), {.sound = true},
                                 web_test::node_command());
    EXPECT_EQ(b.run.exit_code, 0) << b.run.err;
    ASSERT_EQ(b.race.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(b.race[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(sound_digest(b.wav), test_support::read_lines(golden_dir() / sound_name(g.course)).at(0));
}

std::string course_name(const ::testing::TestParamInfo<GoldenRace>& info) {
    return "Course" + std::to_string(info.param.course);
}

INSTANTIATE_TEST_SUITE_P(Golden, NodeGolden, ::testing::ValuesIn(golden_races()), course_name);

}  // namespace
