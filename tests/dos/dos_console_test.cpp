/*
 * Sends bytes to the emulated DOS console and checks where they end up: as UTF-8 in the host sink,
 * as codes and attributes in text memory, and as cursor and screen state in the BIOS work area.
 * The fixture installs a sink that appends to out before each test, and send() raises INT 29h once
 * per byte, so multi-byte characters and escape sequences arrive in pieces. The last two tests
 * come in through INT DCh and DOS function 09h instead.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "dos/dos_machine.h"
#include "dos_helpers.h"

namespace {

using namespace dos_test;
using pc98::Regs;

// iconv itself, the other way round: UTF-8 to code page 932.
std::string to_cp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    EXPECT_NE(cd, iconv_t(-1));
    // A character takes at most two bytes in code page 932 and at least one in UTF-8, so twice the
    // input length is enough.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* o = out.data();
    size_t il = utf8.size(), ol = out.size();
    EXPECT_NE(iconv(cd, &in, &il, &o, &ol), size_t(-1));
    iconv_close(cd);
    // iconv counts ol down to the unused space, which is cut off here.
    out.resize(out.size() - ol);
    return out;
}

class DosConsole : public ::testing::Test {
protected:
    void SetUp() override {
        m.dos().console().set_sink([this](std::string_view s) { out += s; });
    }
    void send(std::string_view bytes) {
        for (char c : bytes) {
            Regs r;
            // The cast keeps bytes from 80h up from being sign-extended into the upper half of ax.
            r.ax = uint8_t(c);
            m.int86(0x29, r);
        }
    }
    // Two bytes a cell and 80 cells a row: column 4 of row 2 lies at (160 + 4) * 2 = 328.
    // Attributes use the same offsets from A200h.
    uint16_t code(int col, int row) { return m.memory().read16(0xA000, uint16_t((row * 80 + col) * 2)); }
    uint8_t attr(int col, int row) { return m.memory().read8(0xA200, uint16_t((row * 80 + col) * 2)); }
    uint8_t work(uint16_t a) { return m.memory().read8(0, a); }

    pc98::DosMachine m;
    std::string out;
};

TEST_F(DosConsole, Cp932TextBecomesUtf8AsIconvHasIt) {
    const std::string messages[] = {"メモリが足りません.", "必要なファイルが見つかりません.",
                                    "原因不明のエラーが発生しました.", "ｶﾀｶﾅ and ASCII 123"};
    for (const std::string& utf8 : messages) {
        out.clear();
        send(to_cp932(utf8) + "\r\n");
        EXPECT_EQ(out, utf8 + "\r\n");
    }
}

TEST_F(DosConsole, LeadByteWaitsForItsTrailByteInTheNextCall) {
    const std::string kanji = to_cp932("漢");
    ASSERT_EQ(kanji.size(), 2u);
    send(kanji.substr(0, 1));
    // Half a character must not reach the host; the console holds it until the next call.
    EXPECT_EQ(out, "");
    send(kanji.substr(1));
    EXPECT_EQ(out, "漢");
}

TEST_F(DosConsole, PrintedCharactersLandOnTheTextScreenAtTheCursor) {
    // The sequence counts row and column from 1, the helpers from 0, so 3;5 is column 4 of row 2.
    send("\x1b[3;5H");
    send("A");
    send("\x88\x9f");  // Shift-JIS 889Fh, JIS 3021h
    EXPECT_EQ(code(4, 2), 'A');
    EXPECT_EQ(attr(4, 2), 0xE1);
    // The cell holds the JIS code 3021h with its bytes swapped and 20h taken from the first: 30h -
    // 20h = 10h below, 21h above. The right half adds 80h, and the character moves the cursor two
    // columns.
    EXPECT_EQ(code(5, 2), 0x2110);
    EXPECT_EQ(code(6, 2), 0x2190);
    EXPECT_EQ(m.dos().console().cursor_column(), 7);
    send("\r\n");
    EXPECT_EQ(m.dos().console().cursor_column(), 0);
    EXPECT_EQ(m.dos().console().cursor_row(), 3);
}

TEST_F(DosConsole, EscapeSequencesActOnScreenAndWorkArea) {
    EXPECT_NE(work(0x0711), 0);  // DOS starts with the function-key line shown
    EXPECT_EQ(work(0x0712), 23);
    send("\x1b[>1h");
    EXPECT_EQ(work(0x0711), 0);
    EXPECT_EQ(work(0x0712), 24);
    send("\x1b[>5h");
    EXPECT_FALSE(m.dos().console().cursor_visible());
    send("\x1b[>5l");
    EXPECT_TRUE(m.dos().console().cursor_visible());

    m.memory().write16(0xA000, 0, 0x4142);
    m.memory().write8(0xA200, 0, 0x05);
    // The last cell of the screen, column 79 of row 24, so the clear is checked at both ends.
    m.memory().write16(0xA000, 24 * 160 + 158, 0x4142);
    send("\x1b[10;20H");
    EXPECT_EQ(work(0x0710), 9);
    EXPECT_EQ(work(0x071C), 19);
    // Clearing also sends the cursor home, which is why it was moved away first.
    send("\x1b[2J");
    EXPECT_EQ(code(0, 0), 0x20);
    EXPECT_EQ(attr(0, 0), 0xE1);
    EXPECT_EQ(code(79, 24), 0x20);
    EXPECT_EQ(work(0x0710), 0);
    EXPECT_EQ(work(0x071C), 0);

    send("\x1b[31m");
    // The top three bits of an attribute are green, red and blue, and bit 0 makes the character
    // visible: red is 41h, white E1h.
    EXPECT_EQ(m.dos().console().text_attribute(), 0x41);
    send("\x1b[0m");
    EXPECT_EQ(m.dos().console().text_attribute(), 0xE1);
    send("\x1b[>1l");
    EXPECT_NE(work(0x0711), 0);
    EXPECT_EQ(work(0x0712), 23);
    EXPECT_EQ(out, "");  // no escape reaches the host console
}

TEST_F(DosConsole, IntDcPositionsTheCursor) {
    Regs r;
    r.ax = 0x0300;
    r.cx = 0x0010;
    // The row goes in the upper byte and the column in the lower, both counted from 0.
    r.dx = uint16_t((12 << 8) | 34);
    m.int86(0xDC, r);
    EXPECT_EQ(m.dos().console().cursor_column(), 34);
    EXPECT_EQ(m.dos().console().cursor_row(), 12);
    EXPECT_EQ(work(0x071C), 34);
    EXPECT_EQ(work(0x0710), 12);
}

TEST_F(DosConsole, DollarStringOfFunction09) {
    // The dollar sign ends the string and is not printed itself.
    put_string(m, kScratch, kNameOff, "Hello$ignored");
    dos(m, 0x0900, 0, 0, kNameOff);
    EXPECT_EQ(out, "Hello");
}

}  // namespace
