/*
 * Checks how a KeyScript turns lines of a tick and key names into the key codes held at a tick.
 * The tests put a script in a scratch file, or feed it through a pipe, and ask keys_at with rising
 * ticks: the line with the highest tick not above the one asked for answers, and before the first
 * line nothing is held. Errors come out of keys_at and not the constructor, since lines are read
 * only as ticks call for them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "host/common/key_codes.h"
#include "host/monitor/key_script.h"
#include "support/scratch_dir.h"

namespace {

// A file in the program's scratch folder, which goes at exit.
std::string temp_path(const char* name) {
    static const test_support::ScratchDir dir("key_script");
    return (dir / name).string();
}

std::string write_script(const char* name, const std::string& text) {
    const std::string path = temp_path(name);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST(KeyScript, KeysHoldFromTheirTickOnUntilTheNextLine) {
    const std::string path = write_script("hold.txt",
                                          "# start with nothing\n"
                                          "5 Z UP   # accelerate\n"
                                          "\n"
                                          "9\n"
                                          "12 kp7 esc 3\n");
    KeyScript script(path);
    EXPECT_TRUE(script.keys_at(0).empty());
    EXPECT_TRUE(script.keys_at(4).empty());
    EXPECT_EQ(script.keys_at(5), (std::vector<uint8_t>{0x29, 0x3A}));
    EXPECT_EQ(script.keys_at(8), (std::vector<uint8_t>{0x29, 0x3A}));
    EXPECT_TRUE(script.keys_at(9).empty());
    EXPECT_EQ(script.keys_at(100), (std::vector<uint8_t>{0x42, 0x00, 0x03}));
    std::remove(path.c_str());
}

TEST(KeyScript, AskingPastSeveralLinesTakesTheLatest) {
    const std::string path = write_script("skip.txt", "1 Z\n2 X\n3 Q\n");
    KeyScript script(path);
    EXPECT_EQ(script.keys_at(2), (std::vector<uint8_t>{0x2A}));
    std::remove(path.c_str());
}

TEST(KeyScript, MalformedLinesNameTheirLineNumber) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"1 Z\n\n# c\n4 BANANA\n", ":4: unknown key 'BANANA'"},
        {"x Z\n", ":1: 'x' is not a tick number"},
        {"5 Z\n5 X\n", ":2: tick 5 does not rise"},
        {"7 Z\n3 X\n", ":2: tick 3 does not rise above 7"},
    };
    for (const auto& c : cases) {
        const std::string path = write_script("bad.txt", c.text);
        KeyScript script(path);
        try {
            // Tick 1000 lies above every tick in the cases, so reading has to go through the bad
            // line.
            script.keys_at(1000);
            ADD_FAILURE() << c.text;
        } catch (const KeyScript::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        std::remove(path.c_str());
    }
}

TEST(KeyScript, ALineLongerThanTheCapIsAnErrorNamingIt) {
    // Exactly at the cap without its line end: 1 digit, kLineMax - 2 spaces and 1 letter.
    const std::string longest = "1" + std::string(KeyScript::kLineMax - 2, ' ') + "Z\n";
    const std::string fits = write_script("longest.txt", "0\n" + longest);
    KeyScript taken(fits);
    EXPECT_EQ(taken.keys_at(1), (std::vector<uint8_t>{0x29}));
    std::remove(fits.c_str());

    // Three characters over the cap: "2 " before the spaces and "X" after them.
    const std::string path = write_script("long.txt", "0\n2 " + std::string(KeyScript::kLineMax, ' ') + "X\n");
    KeyScript script(path);
    try {
        script.keys_at(2);
        ADD_FAILURE() << "an overlong line was taken";
    } catch (const KeyScript::Error& e) {
        EXPECT_NE(std::string(e.what()).find(":2: line longer than " + std::to_string(KeyScript::kLineMax)),
                  std::string::npos)
            << e.what();
    }
    std::remove(path.c_str());
    // Bytes without a line end at all: refused at once, nothing kept.
    KeyScript zero("/dev/zero");
    EXPECT_THROW(zero.keys_at(0), KeyScript::Error);
}

TEST(KeyScript, MissingFileIsAnError) {
    // Built outside the EXPECT_THROW, as a missing file is reported only once a tick is asked for.
    KeyScript script(temp_path("does_not_exist.txt"));
    EXPECT_THROW(script.keys_at(0), KeyScript::Error);
}

// A named pipe fed one line at a time: the script reads a line only when
// the tick asked for cannot be answered from what it has.
TEST(KeyScript, NamedPipeIsReadOneLineAtATime) {
    const std::string path = temp_path("pipe");
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::promise<void> first_read, second_line_sent;
    // Opening a pipe waits for its other end, so writer and reader need threads of their own.
    std::thread writer([&] {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("3 Z\n", f);
        // Unflushed, the line would stay in stdio's buffer: keys_at(0) would wait for it while
        // this thread waits for first_read, and neither would go on.
        std::fflush(f);
        first_read.get_future().wait();
        std::fputs("6 X\n", f);
        std::fflush(f);
        second_line_sent.set_value();
        std::fclose(f);
    });
    KeyScript script(path);
    EXPECT_TRUE(script.keys_at(0).empty());  // knows line "3 Z": nothing held before 3
    EXPECT_TRUE(script.keys_at(2).empty());
    // Up to here the second line has not been sent, so a script that read ahead for tick 0 or 2
    // would hang.
    first_read.set_value();
    // Applying tick 3 reads on to learn when the keys change next; that line is sent only now.
    EXPECT_EQ(script.keys_at(3), (std::vector<uint8_t>{0x29}));
    second_line_sent.get_future().wait();
    EXPECT_EQ(script.keys_at(5), (std::vector<uint8_t>{0x29}));
    EXPECT_EQ(script.keys_at(6), (std::vector<uint8_t>{0x2A}));
    // The thread uses both promises by reference, so it has to end before they do.
    writer.join();
    std::remove(path.c_str());
}

}  // namespace
