#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dos/code_page.h"
#include "dos/cp932_decoder.h"

namespace {

// The lead-byte ranges at their edges: 81h-9Fh and E0h-FCh lead, the bytes
// just outside them do not.
TEST(Cp932, LeadBytesAre81To9FAndE0ToFC) {
    const struct {
        uint8_t byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true},  {0x9F, true},
        {0xA0, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pc98::cp932_lead(c.byte), c.lead) << std::hex << int(c.byte);
}

// The bytes as UTF-8 through `cd` (closed after), or "(failed)".
std::string decoded(iconv_t cd, const std::string& bytes) {
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    char* o = out.data();
    size_t il = bytes.size(), ol = out.size();
    const bool ok = cd != iconv_t(-1) && iconv(cd, &in, &il, &o, &ol) != size_t(-1) && il == 0;
    if (cd != iconv_t(-1)) iconv_close(cd);
    if (!ok) return "(failed)";
    out.resize(out.size() - ol);
    return out;
}

// Double-byte texts of the kinds the game prints: fullwidth letters and
// digits, kana, punctuation and the symbols of its panels.
const std::string GAME_TEXTS =
    "\x82\x60\x82\x79\x82\x81\x82\x9A\x82\x4F\x82\x58"  // fullwidth A Z a z 0 9
    "\x82\xA0\x82\xF1\x83\x40\x83\x93\x81\x5B"          // hiragana, katakana, long vowel mark
    "\x81\x42\x81\x41\x81\x45\x81\x46\x81\x48\x81\x49"  // ideographic full stop, comma, dots, ? !
    "\x81\x9C\x81\xA1\x81\xA3\x81\xA8\x81\xAA\x81\x9B"  // black circle and square, triangle, arrows, white circle
    "\x88\x9F\x8E\x9E\x8A\xD4";                         // kanji
const std::string GAME_TEXTS_UTF8 =
    "\uFF21\uFF3A\uFF41\uFF5A\uFF10\uFF19\u3042\u3093\u30A1\u30F3\u30FC\u3002\u3001\u30FB\uFF1A\uFF1F\uFF01"
    "\u25CF\u25A0\u25B2\u2192\u2191\u25CB\u4E9C\u6642\u9593";

// Each name the C library knows decodes the game's texts to the same
// characters, so a library that has only the fallback prints them alike.
TEST(Cp932, EveryKnownNameDecodesTheGameTextsAlike) {
    int known = 0;
    for (const char* name : pc98::kCp932Names) {
        const std::array<const char*, 1> one = {name};
        const iconv_t cd = pc98::open_cp932_decoder(one);
        if (cd == iconv_t(-1)) continue;
        ++known;
        EXPECT_EQ(decoded(cd, GAME_TEXTS), GAME_TEXTS_UTF8) << name;
    }
    EXPECT_EQ(known, 2) << "this C library knows both names";
}

// A name the C library does not know is passed over for the next one.
TEST(Cp932, AnUnknownNameFallsBackToTheNext) {
    const std::array<const char*, 2> names = {"NO-SUCH-CODE-PAGE", "SHIFT_JIS"};
    EXPECT_EQ(decoded(pc98::open_cp932_decoder(names), GAME_TEXTS), GAME_TEXTS_UTF8);
    const std::array<const char*, 1> none = {"NO-SUCH-CODE-PAGE"};
    EXPECT_EQ(pc98::open_cp932_decoder(none), iconv_t(-1));
}

}  // namespace
