// The debug port's lines: bytes written one by one and the same bytes in
// blocks cut anywhere (REP OUTSB) give the sink the same lines.
#include "machine/debug_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

using pc98::DebugPort;

// Sends the text to the debug port in pieces of `block` bytes and returns the lines its sink was
// given. A size of 1 uses single port writes, a larger one uses block writes. `block` must not be
// 0, since the loop advances by it.
std::vector<std::string> lines_of(pc98::Machine& m, const std::string& text, size_t block) {
    std::vector<std::string> lines;
    m.debug_port().set_sink([&lines](std::string_view line) { lines.emplace_back(line); });
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); at += block) {
        // The last piece may be shorter: the 15 bytes of "frame 1 tick=2\n" in blocks of 4 go out
        // as 4, 4, 4 and 3.
        const size_t n = std::min(block, text.size() - at);
        if (block == 1)
            m.out(DebugPort::kPort, bytes[at]);
        else
            m.out_string(DebugPort::kPort, bytes + at, n);
    }
    // The sink refers to the local `lines`, while the machine outlives this call, so it is taken
    // off before returning.
    m.debug_port().set_sink(nullptr);
    return lines;
}

TEST(DebugPort, BlocksCutAnywhereGiveTheLinesOfTheBytesOneByOne) {
    const std::string kTexts[] = {
        "frame 1 tick=2\n",
        "race course=0\nframe 0 tick=5 | 1 2 3\n\nend result=0\n",
        "a line without its end",
        "\n\n\nthree empty lines, then a long one " + std::string(300, 'x') + "\nand a rest",
    };
    for (const std::string& text : kTexts) {
        pc98::Machine reference;
        const std::vector<std::string> expected = lines_of(reference, text, 1);
        // Runs one past the text's length, so one block holds the whole text and a newline can
        // fall at any place in a block.
        for (size_t block = 2; block <= text.size() + 1; ++block) {
            SCOPED_TRACE(::testing::Message() << "blocks of " << block << " of \"" << text << "\"");
            // A new machine for each size: an unfinished line left by one run would otherwise join
            // the next run's first line.
            pc98::Machine m;
            EXPECT_EQ(lines_of(m, text, block), expected);
        }
    }
}

TEST(DebugPort, ABlockKeepsItsUnfinishedLineForTheNextBytes) {
    pc98::Machine m;
    std::vector<std::string> lines;
    m.debug_port().set_sink([&lines](std::string_view line) { lines.emplace_back(line); });
    const uint8_t block[] = {'o', 'n', 'e', '\n', 't', 'w'};
    m.out_string(DebugPort::kPort, block, sizeof block);
    m.out(DebugPort::kPort, 'o');
    m.out(DebugPort::kPort, '\n');
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST(DebugPort, WithoutASinkOrOnTheTickPortsABlockIsDropped) {
    pc98::Machine m;
    const uint8_t block[] = {'l', 'o', 's', 't', '\n'};
    m.out_string(DebugPort::kPort, block, sizeof block);  // nobody listens
    std::vector<std::string> lines;
    m.debug_port().set_sink([&lines](std::string_view line) { lines.emplace_back(line); });
    // Had these bytes, or those sent before there was a sink, been held back, "lost" would show up
    // in `lines` ahead of "kept".
    m.out_string(DebugPort::kTickPort, block, sizeof block);
    const uint8_t kept[] = {'k', 'e', 'p', 't', '\n'};
    m.out_string(DebugPort::kPort, kept, sizeof kept);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept"}));
}

}  // namespace
