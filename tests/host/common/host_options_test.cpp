/*
 * Checks how a command line is split between the host and the game. Words starting with two dashes
 * set fields of the host's options or are refused by exception, "-h" asks the host for help, and
 * other words pass to the game in their order. The tests hand word lists to the parser and look at
 * the two halves of the result. A second group gives the game's half to game_word_notes, which
 * returns a message for a word the game ignores or limits and nothing for one it takes as written.
 */
#include <gtest/gtest.h>

#include "host/common/host_options.h"

namespace {

// Taking a vector of strings lets a test write its words as a braced list of literals, with {} for
// an empty command line.
CommandLine parse(const std::vector<std::string>& words) { return parse_command_line(words); }

TEST(HostOptions, HostWordsAreTakenOutAndGameWordsKeptInOrder) {
    const CommandLine line =
        parse({"-c2", "--headless", "/l", "--keys=run.txt", "-d", "--max-ticks=900", "--shot=10:a.png",
               "--shot=20:b.png", "--memory=384", "--ems=1024", "--joystick=board", "--scale=3", "--aspect=4:3",
               "--scale-mode=fit", "--trace=t.txt", "x", "--keys-config=k.conf", "--no-pause-on-focus-loss"});
    // "x" has no dash or slash and still goes to the game, so the host does not object to stray
    // words; game_word_notes reports those later.
    EXPECT_EQ(line.game_words, (std::vector<std::string>{"-c2", "/l", "-d", "x"}));
    const HostOptions& o = line.host;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys_path, "run.txt");
    EXPECT_EQ(o.max_ticks, 900u);
    // Asserted, not merely expected, because the next two lines index the second shot.
    ASSERT_EQ(o.shots.size(), 2u);
    // A repeated --shot adds to the list instead of replacing the earlier one, and each is cut at
    // its colon: "20:b.png" becomes tick 20 and path "b.png".
    EXPECT_EQ(o.shots[1].tick, 20u);
    EXPECT_EQ(o.shots[1].path, "b.png");
    EXPECT_EQ(o.memory_kb, 384u);
    EXPECT_EQ(o.ems_kb, 1024u);
    EXPECT_EQ(o.joystick, pc98::JoystickHardware::Board);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.aspect_4_3);
    EXPECT_EQ(o.scale_mode, HostOptions::ScaleMode::Fit);
    // One command line can show one mode, so the other two values need parses of their own.
    // Default stays distinct from Integer and Fit, which lets later code tell that nothing was
    // chosen.
    EXPECT_EQ(parse({"--scale-mode=integer"}).host.scale_mode, HostOptions::ScaleMode::Integer);
    EXPECT_EQ(parse({}).host.scale_mode, HostOptions::ScaleMode::Default);
    EXPECT_EQ(o.trace_path, "t.txt");
    EXPECT_EQ(o.keys_config_path, "k.conf");
    EXPECT_FALSE(o.pause_on_focus_loss);
}

TEST(HostOptions, SoundOptions) {
    const HostOptions o = parse({"--wav=run.wav", "--mute", "--volume=75"}).host;
    EXPECT_EQ(o.wav_path, "run.wav");
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.volume, 75);
}

TEST(HostOptions, DefaultsWithoutOptions) {
    const CommandLine line = parse({});
    EXPECT_FALSE(line.host.headless);
    EXPECT_EQ(line.host.memory_kb, 512u);
    EXPECT_EQ(line.host.ems_kb, 0u);
    EXPECT_EQ(line.host.joystick, pc98::JoystickHardware::Fm);
    // No tick limit is an absent value, not 0.
    EXPECT_FALSE(line.host.max_ticks.has_value());
    EXPECT_EQ(line.host.scale, 0);  // the largest that fits
    EXPECT_TRUE(line.host.pause_on_focus_loss);
    EXPECT_TRUE(line.host.keys_config_path.empty());
    EXPECT_FALSE(line.host.mute);
    EXPECT_EQ(line.host.volume, HostOptions::kDefaultVolume);
    EXPECT_TRUE(line.host.wav_path.empty());
}

TEST(HostOptions, BadOptionsAreRefusedWithAMessageNamingThem) {
    // Each word is parsed alone, and `says` is a part of the message, not the whole of it.
    const struct {
        const char* word;
        const char* says;
    } cases[] = {
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"--keys", "--keys needs a value"},
        {"--max-ticks=ten", "'ten' is not a number"},
        {"--memory=4096", "outside"},
        {"--shot=5", "expected TICK:FILE"},
        {"--shot=x:a.png", "not a number"},
        {"--joystick=mouse", "expected fm, board or none"},
        {"--headless=yes", "takes no value"},
        {"--aspect=3:2", "expected 4:3"},
        {"--scale-mode=sharp", "--scale-mode: expected integer or fit"},
        {"--keys-config", "--keys-config needs a value"},
        {"--no-pause-on-focus-loss=1", "takes no value"},
        {"--volume=101", "outside"},
        {"--mute=1", "takes no value"},
        {"--wav", "--wav needs a value"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the line after this one means that no exception came. An exception of
            // another type is not caught here and fails the test as well.
            parse({c.word});
            ADD_FAILURE() << c.word << " was accepted";
        } catch (const HostOptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.word << ": " << e.what();
        }
    }
}

TEST(HostOptions, SingleDashAndSlashWordsBelongToTheGame) {
    const CommandLine line = parse({"-", "--", "-headless", "/headless"});
    // A bare "--" is neither an unknown host option nor an end marker that vanishes: it reaches
    // the game like the rest.
    EXPECT_EQ(line.game_words, (std::vector<std::string>{"-", "--", "-headless", "/headless"}));
    EXPECT_FALSE(line.host.headless);
}

// -h is --help's short form, for the host alone; the game's other words
// stay the game's, and those it ignores are still noted.
TEST(HostOptions, ShortHelpIsTheHostsAndTheGameNeverSeesIt) {
    const CommandLine line = parse({"-l", "-h", "-x"});
    EXPECT_TRUE(line.host.help);
    EXPECT_EQ(line.game_words, (std::vector<std::string>{"-l", "-x"}));
    EXPECT_EQ(game_word_notes(line.game_words),
              (std::vector<std::string>{"unknown game option '-x' is ignored (see --help)"}));
    // The short form is matched whole and by case, so a longer word, a slash or a capital leaves
    // it with the game.
    for (const char* other : {"-hx", "/h", "-H"}) {
        const CommandLine not_help = parse({other});
        EXPECT_FALSE(not_help.host.help) << other;
        EXPECT_EQ(not_help.game_words, (std::vector<std::string>{other}));
    }
}

// The game takes its own words as it always has; the host only says which of
// them it ignores or takes otherwise than written.
TEST(HostOptions, GameWordsTheGameIgnoresOrLimitsAreNoted) {
    const struct {
        const char* word;
        const char* note;  // empty: none
    } cases[] = {
        {"-c2", ""},
        {"-l", ""},
        {"/l", ""},
        {"-lx", ""},
        {"-r", ""},
        {"-d", ""},
        {"-c0", ""},
        {"-c7", "game option '-c7' is taken as -c3: at most 3 program-driven cars"},
        {"-c", "game option '-c' is ignored: -c takes a digit, -c0 to -c3"},
        {"-cx", "game option '-cx' is ignored: -c takes a digit, -c0 to -c3"},
        {"-C2", "unknown game option '-C2' is ignored (see --help)"},
        {"-x", "unknown game option '-x' is ignored (see --help)"},
        {"-", "unknown game option '-' is ignored (see --help)"},
        {"l", "'l' is no game option (they start with - or /) and is ignored"},
    };
    for (const auto& c : cases) {
        const auto notes = game_word_notes({c.word});
        // An empty note stands for a word that must give no message at all, so the list itself has
        // to be empty.
        if (c.note[0] == 0) {
            EXPECT_TRUE(notes.empty()) << c.word;
        } else {
            // Stops before notes[0] is read from an empty list.
            ASSERT_EQ(notes.size(), 1u) << c.word;
            EXPECT_EQ(notes[0], c.note);
        }
    }
    // Notes add up over the words: -c9 is over the limit and -q is unknown, while -l gives none,
    // which makes two.
    EXPECT_EQ(game_word_notes({"-c9", "-l", "-q"}).size(), 2u);
}

}  // namespace
