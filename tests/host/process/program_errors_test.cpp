// The program's own answers to bad host input: a clear message and an exit
// code, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/program_runner.h"

namespace {

using test_support::ScratchProgram;

struct Outcome {
    int code;
    std::string err;
};

Outcome run_raw(const ScratchProgram& p, const std::string& words, const std::string& environment = "") {
    const std::string command =
        "cd '" + p.dir().string() + "' && " + environment + " ./zoltrax " + words + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test_support::read_file(p.dir() / "err.txt")};
}

TEST(ProgramErrors, BadHostInputIsRefusedWithAMessage) {
    if (!std::filesystem::exists(test_support::built_program())) GTEST_SKIP() << "the program is not built";
    ScratchProgram p("host_errors");
    std::ofstream(p.dir() / "bad_keys.txt") << "0\n10 Z\n12 WARP\n";
    std::ofstream(p.dir() / "race_keys.txt") << "0\n10 Z\n16\n40 Z\n46\n";
    const struct {
        const char* words;
        const char* environment;
        int code;
        const char* says;
    } cases[] = {
        {"--warp-speed", "", 2, "unknown option '--warp-speed'"},
        {"--headless --keys=bad_keys.txt -l", "", 2, "bad_keys.txt:3: unknown key 'WARP'"},
        {"--headless --shot=5:/nonexistent-folder/a.png", "", 2, "cannot write /nonexistent-folder/a.png"},
        {"--headless --wav=/nonexistent-folder/a.wav", "", 2, "--wav: cannot write /nonexistent-folder/a.wav"},
        {"-l", "env -u DISPLAY -u WAYLAND_DISPLAY", 1, "--headless"},
        {"--headless --max-ticks=3 -l", "", 3, "tick limit reached"},
        {"--headless --keys=/dev/zero -l", "", 2, "/dev/zero:1: line longer than 4096 bytes"},
        {"--headless --keys=race_keys.txt --trace=/dev/full --max-ticks=2000 -l", "", 2,
         "--trace: cannot write /dev/full: No space left on device"},
        // A failed shot ends the run as an output failure once it has run its course.
        {"--headless --shot=5:/dev/full --max-ticks=100 -l", "", 2,
         "--shot: cannot write /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        const Outcome o = run_raw(p, c.words, c.environment);
        EXPECT_EQ(o.code, c.code) << c.words << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.words << ": " << o.err;
    }
}

// The program with one member of its data pack renamed out of reach: the
// name stored in the member's header, as is or bit-inverted, changed in
// its last byte (to '_'). The pack is the program file's end, so the name's last
// place in the file is the header's (the code may name the file too).
// False when the name is not found.
bool hide_pack_member(const ScratchProgram& p, const std::string& name) {
    std::string program = test_support::read_file(p.program());
    std::string inverted = name;
    for (char& c : inverted) c = char(~c);
    for (const std::string& stored : {inverted, name}) {
        const size_t at = program.rfind(stored);
        if (at == std::string::npos) continue;
        // Names match in any case: the last letter becomes no letter.
        program[at + stored.size() - 1] = stored == name ? '_' : char(~'_');
        std::ofstream(p.program(), std::ios::binary | std::ios::trunc) << program;
        return true;
    }
    return false;
}

// A member missing from the data pack, needed at start or at a race's start:
// the program ends with the game's code, and standard error names the file
// it looked for and why.
TEST(ProgramErrors, AMissingPackMemberIsNamedWithTheReason) {
    if (!std::filesystem::exists(test_support::built_program())) GTEST_SKIP() << "the program is not built";
    const struct {
        const char* member;
        int code;
    } cases[] = {
        {"zoltcar.bft", 254}, {"zoltpos.000", 1},  // course 0's position file, read when its race starts
    };
    for (const auto& c : cases) {
        ScratchProgram p(std::string("missing_") + c.member);
        ASSERT_TRUE(hide_pack_member(p, c.member)) << c.member;
        // PRACTICE, course 0.
        std::ofstream(p.dir() / "keys.txt") << "0\n10 Z\n16\n40 Z\n46\n";
        const Outcome o = run_raw(p, "--headless -l --keys=keys.txt --max-ticks=2000");
        EXPECT_EQ(o.code, c.code) << c.member << ": " << o.err;
        EXPECT_EQ(o.err, "zoltrax: cannot open " + (p.dir() / c.member).string() + ": No such file or directory\n")
            << c.member;
    }
}

TEST(ProgramErrors, HelpAndVersion) {
    if (!std::filesystem::exists(test_support::built_program())) GTEST_SKIP() << "the program is not built";
    ScratchProgram p("host_help");
    const std::string command =
        "cd '" + p.dir().string() +
        "' && ./zoltrax --help > help.txt && ./zoltrax -h > short_help.txt && ./zoltrax --version > version.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string help = test_support::read_file(p.dir() / "help.txt");
    EXPECT_EQ(test_support::read_file(p.dir() / "short_help.txt"), help);
    for (const char* option : {"--headless", "--keys=FILE", "--max-ticks=N", "--shot=TICK:FILE", "--trace=FILE",
                               "--memory=KB", "--ems=KB", "--joystick=", "--scale=N", "--fullscreen", "--aspect=4:3"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("--keys-config=FILE"), std::string::npos);
    EXPECT_NE(help.find("--no-pause-on-focus-loss"), std::string::npos);
    EXPECT_NE(help.find("Key map: "), std::string::npos);

    for (const char* sound : {"--wav=FILE", "--mute", "--volume=N", "End toggles it"})
        EXPECT_NE(help.find(sound), std::string::npos) << sound;

    // --version says the version the banner says.
    const std::string version = test_support::read_file(p.dir() / "version.txt");
    ASSERT_EQ(version.rfind("ZOLTRAX ", 0), 0u) << version;
    ScratchProgram bookless("host_version_banner", false);
    const std::string banner_run = "cd '" + bookless.dir().string() + "' && ./zoltrax --headless -l > out.txt 2>&1";
    // Without a record book the game ends at start, with its banner and 254.
    const int bookless_status = std::system(banner_run.c_str());
    EXPECT_TRUE(WIFEXITED(bookless_status) && WEXITSTATUS(bookless_status) == 254) << bookless_status;
    const std::string banner = test_support::read_file(bookless.dir() / "out.txt");
    const std::string number = version.substr(8, version.find('\n') - 8);
    EXPECT_NE(banner.find("ZOLTRAX version " + number + " "), std::string::npos) << version << banner;

    // Its second line names the commit the program was built from: built
    // from a git checkout, one of the checkout's commits.
    const std::string commit_line = version.substr(version.find('\n') + 1);
    const std::string hash = commit_line.substr(0, std::min<size_t>(commit_line.size(), 47)).substr(7);
    const bool is_hash = commit_line.rfind("commit ", 0) == 0 && hash.size() == 40 &&
                         hash.find_first_not_of("0123456789abcdef") == std::string::npos;
    const std::string tail = is_hash ? commit_line.substr(47) : "";
    ASSERT_TRUE((is_hash && (tail == "\n" || tail == "-modified\n")) || commit_line == "commit unknown\n") << version;
    if (std::filesystem::exists(std::filesystem::path(ZOLTRAX_SOURCE_DIR) / ".git")) {
        ASSERT_TRUE(is_hash) << version;
        const std::string is_commit =
            "git -C '" + std::string(ZOLTRAX_SOURCE_DIR) + "' cat-file -e " + hash + "^{commit}";
        EXPECT_EQ(std::system(is_commit.c_str()), 0) << version;
    }
}

TEST(ProgramErrors, GameWordsTheGameIgnoresAreNotedOnStandardError) {
    if (!std::filesystem::exists(test_support::built_program())) GTEST_SKIP() << "the program is not built";
    ScratchProgram p("host_game_words");
    const Outcome o = run_raw(p, "--headless --max-ticks=3 -l -c7 -q");
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find("zoltrax: game option '-c7' is taken as -c3"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("zoltrax: unknown game option '-q' is ignored"), std::string::npos) << o.err;
}

}  // namespace
