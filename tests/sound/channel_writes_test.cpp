#include "sound/channel_writes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "dos/dos_machine.h"
#include "machine/fm_board.h"
#include "shell/game_reset.h"
#include "sound/ssg_registers.h"

namespace {

// What a step left: the registers the driver knows and the board's own.
using Registers = std::array<uint16_t, 2 * SSG_SOUND_REGISTERS>;

// Every sound one channel can make from a few periods, noises and levels,
// the edges of each included.
std::vector<ChannelSound> sounds() {
    const uint16_t periods[] = {0, 1, 0x0FF, 0x100, 0x0FFF};
    const uint8_t noises[] = {0, 3, 28}, levels[] = {0, 1, 15};
    std::vector<ChannelSound> all;
    for (uint16_t period : periods)
        for (uint8_t noise : noises)
            for (uint8_t level : levels) all.push_back({period, noise, level});
    return all;
}

// A long run of channel sets, most of them the set before or one a few
// steps back, so that the writer meets its repeats in every state.
std::vector<ChannelSet> sets() {
    const std::vector<ChannelSound> all = sounds();
    std::vector<ChannelSet> run;
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 20000; ++i) {
        const uint32_t pick = next() % 8;
        if (!run.empty() && pick < 4) {
            run.push_back(run[run.size() - 1 - std::min<size_t>(pick, run.size() - 1)]);
            continue;
        }
        ChannelSet s = run.empty() ? ChannelSet{} : run.back();
        for (ChannelSound& c : s)
            if (next() % 2) c = all[next() % all.size()];
        run.push_back(s);
    }
    return run;
}

enum class Way { ONE_BY_ONE, WHOLE, WRITER };

// The registers after each step of the run written `way`, the registers
// forgotten every 1000 steps.
std::vector<Registers> play(const std::vector<ChannelSet>& run, Way way) {
    pc98::DosMachine m;
    game_reset();
    ssg_forget();
    ChannelWriter w;
    std::vector<Registers> after;
    for (size_t i = 0; i < run.size(); ++i) {
        if (i % 1000 == 999) {
            ssg_forget();
            w.forget();
        }
        switch (way) {
        case Way::ONE_BY_ONE: write_channels_one_by_one(run[i]); break;
        case Way::WHOLE: write_channels(run[i]); break;
        case Way::WRITER: w.write(run[i]); break;
        }
        Registers r{};
        std::memcpy(r.data(), ssg_held, sizeof ssg_held);
        for (uint8_t n = 0; n < SSG_SOUND_REGISTERS; ++n) r[SSG_SOUND_REGISTERS + n] = m.fm_board()->reg(n);
        after.push_back(r);
    }
    return after;
}

// A register is written exactly when what the driver knows of it changes,
// so the same knowledge after every step is the same writes.
TEST(ChannelWrites, EveryWayWritesWhatTheChannelByChannelLoopWritesAtEveryStep) {
    const std::vector<ChannelSet> run = sets();
    const std::vector<Registers> exact = play(run, Way::ONE_BY_ONE);
    for (Way way : {Way::WHOLE, Way::WRITER}) {
        const std::vector<Registers> got = play(run, way);
        ASSERT_EQ(exact.size(), got.size());
        for (size_t i = 0; i < run.size(); ++i) ASSERT_EQ(exact[i], got[i]) << "way " << int(way) << ", step " << i;
    }
}

}  // namespace
