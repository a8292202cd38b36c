/*
 * Checks the command-line options and the messages shown on exit. Option words are turned into an
 * argv, parsed into the global game_options and compared field by field. Exit messages are
 * compared byte for byte with code page 932 text, converted here from the UTF-8 of the source.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "files/result_codes.h"
#include "screen/game_exit.h"
#include "screen/game_options.h"

namespace {

GameOptions parse(std::vector<std::string> words) {
    // The first argument is the program's own path, so options start at index 1. It must be
    // inserted before the pointers are taken, because argv points into the strings held by words.
    words.insert(words.begin(), "/path/zoltrax");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    parse_options(int(argv.size()), argv.data());
    return game_options;
}

TEST(GameOptionsParse, OptionTable) {
    const struct {
        std::vector<std::string> words;
        int16_t opponents;
        bool logos;
        bool monitor;
        uint16_t confirm;
    } cases[] = {
        {{}, 3, true, false, 0x10},
        {{"-c7"}, 3, true, false, 0x10},
        {{"-c0"}, 0, true, false, 0x10},
        {{"-c1", "-c2"}, 2, true, false, 0x10},  // a later option wins
        {{"-c0", "-c"}, 0, true, false, 0x10},   // no digit: nothing changes
        {{"-c1", "-cx"}, 1, true, false, 0x10},
        {{"-C2"}, 3, true, false, 0x10},  // upper case is no option
        {{"/l"}, 3, false, false, 0x10},
        {{"-lx"}, 3, false, false, 0x10},
        {{"l"}, 3, true, false, 0x10},  // no leading - or /
        {{"-d"}, 3, true, true, 0x10},
        {{"-r"}, 3, true, false, 0x20},
        {{"-r", "-r"}, 3, true, false, 0x20},  // sets, does not toggle
        {{"-z", "-", "/"}, 3, true, false, 0x10},
    };
    for (const auto& c : cases) {
        // The cases share one global, so each parse has to start again from the defaults.
        // Otherwise the monitor switched on by -d would still be on in the -r case after it.
        const GameOptions o = parse(c.words);
        std::string name;
        for (auto& w : c.words) name += w + " ";
        EXPECT_EQ(o.opponent_count, c.opponents) << name;
        EXPECT_EQ(o.show_logos, c.logos) << name;
        EXPECT_EQ(o.input_monitor, c.monitor) << name;
        EXPECT_EQ(o.confirm_mask, c.confirm) << name;
        // Confirm and cancel share the two bits 0x10 and 0x20, so -r swaps them and they never
        // coincide.
        EXPECT_EQ(o.cancel_mask, c.confirm == 0x10 ? 0x20 : 0x10) << name;
    }
}

std::string to_cp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    // iconv takes a non-const input pointer but does not write to the text.
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* o = out.data();
    size_t out_left = out.size();
    iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    // out_left is the room iconv did not use. Without the cut, the zero bytes at the end would
    // count in the string comparison.
    out.resize(out.size() - out_left);
    return out;
}

TEST(GameExitMessages, CodePage932TextsForEachCode) {
    EXPECT_EQ(std::string(exit_message(0)), "");
    EXPECT_EQ(std::string(exit_message(ERR_NO_MEMORY)), to_cp932("メモリが足りません.\r\n\r\n"));
    EXPECT_EQ(std::string(exit_message(ERR_FILE_MISSING)), to_cp932("必要なファイルが見つかりません.\r\n\r\n"));
    // Codes without a text of their own share one general message.
    for (int16_t code : {ERR_BAD_FORMAT, ERR_READ_SHORT, ERR_RACE_FAILED, ERR_CREATE_FAILED})
        EXPECT_EQ(std::string(exit_message(code)), to_cp932("原因不明のエラーが発生しました.\r\n\r\n")) << code;
    EXPECT_NE(std::string(exit_banner()).find("ZOLTRAX"), std::string::npos);
}

}  // namespace
