/*
 * Drives DOS file calls through interrupt 21h with a pack installed and checks which calls the
 * pack answers and which reach the handler below it. RedirectTest installs a pack of two members;
 * its tests open, read, seek and close by handle and watch pack_state to see whether a member is
 * open. PassOnTest hooks a recording handler before it installs the pack, so calls the redirection
 * passes on are caught on their way to DOS. The tests on PackTest itself install hand-made or
 * damaged files, or packs appended to program images, and check where the header walk begins and
 * ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "files/result_codes.h"
#include "machine/machine.h"
#include "pack_fixture.h"

namespace {

using packer::METHOD_RLE;
using packer::METHOD_STORED;

// Runs of up to 36 bytes of 11h, broken by single other bytes, so the run-length coder has both
// runs and lone bytes to write. The breaks hold the low byte of their index: 25h at 37, and 03h at
// 259, which is 103h.
const std::vector<uint8_t> MAP = []() {
    std::vector<uint8_t> v(3000, 0x11);
    for (size_t i = 0; i < v.size(); i += 37) v[i] = uint8_t(i);
    return v;
}();
const std::vector<uint8_t> POS = counting_bytes(76);

class RedirectTest : public PackTest {
protected:
    RedirectTest() {
        install(packer::build_pack({member("zoltmap.000", METHOD_RLE, MAP), member("zoltpos.000", METHOD_STORED, POS)},
                                   PACK_DEFAULT_KEY));
    }
};

TEST_F(RedirectTest, PlainNamesInAnyCaseReachTheMember) {
    struct Case {
        const char* name;
        bool member;
    };
    // The last four must miss: a directory or drive prefix, and a name one character short or
    // long. A comparison that stopped at the end of the shorter name would take the last two.
    const Case cases[] = {
        {"zoltmap.000", true},    {"ZOLTMAP.000", true}, {"ZoltPos.000", true},   {".\\zoltmap.000", false},
        {"A:zoltmap.000", false}, {"zoltmap.00", false}, {"zoltmap.0000", false},
    };
    for (const Case& c : cases) {
        const Regs r = open(c.name);
        EXPECT_EQ(!r.carry, c.member) << c.name;
        if (!r.carry) {
            EXPECT_EQ(int16_t(r.ax), pack_state.member_handle);
            sys_close(int16_t(r.ax));
        }
    }
    EXPECT_EQ(read_all("ZOLTMAP.000"), MAP);
    EXPECT_EQ(read_all("zoltpos.000"), POS);
    EXPECT_EQ(pack_state.open_member, nullptr);
}

TEST_F(RedirectTest, OnlyReadOnlyOpensAreTaken) {
    write_host("zoltpos.000", {'l', 'o', 'o', 's', 'e'});
    // Sharing and inheritance bits do not matter; write and read-write opens reach the loose file.
    EXPECT_EQ(read_all("zoltpos.000"), POS);
    const Regs shared = open("zoltpos.000", 0x40);
    EXPECT_EQ(int16_t(shared.ax), pack_state.member_handle);
    sys_close(int16_t(shared.ax));
    // 1 is write, 2 is read and write, and 42h is read and write with a sharing bit set, so the
    // decision must rest on the low bits alone.
    for (const uint8_t access : {uint8_t(1), uint8_t(2), uint8_t(0x42)}) {
        const Regs r = open("zoltpos.000", access);
        ASSERT_FALSE(r.carry);
        EXPECT_EQ(pack_state.open_member, nullptr) << int(access);
        if (access != 1) {
            std::vector<uint8_t> got;
            read(int16_t(r.ax), 100, &got);
            EXPECT_EQ(got, (std::vector<uint8_t>{'l', 'o', 'o', 's', 'e'}));
        }
        sys_close(int16_t(r.ax));
    }
}

TEST_F(RedirectTest, OneMemberAtATime) {
    const Regs first = open("zoltmap.000");
    ASSERT_FALSE(first.carry);
    EXPECT_EQ(sys_open_read("zoltpos.000"), ERR_FILE_MISSING) << "no loose file: the second open must fail";
    write_host("zoltpos.000", {7, 7});
    const Regs loose = open("zoltpos.000");
    ASSERT_FALSE(loose.carry);
    EXPECT_NE(loose.ax, first.ax);
    std::vector<uint8_t> got;
    read(int16_t(loose.ax), 10, &got);
    EXPECT_EQ(got, (std::vector<uint8_t>{7, 7}));
    // Calls on the other handle go to the file system while the member stays open.
    EXPECT_EQ(seek(int16_t(loose.ax), 0, 2), 2);
    sys_close(int16_t(loose.ax));
    got.clear();
    read(int16_t(first.ax), 4, &got);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), MAP.begin()));
}

TEST_F(RedirectTest, SeekMethodsAndTheirLimits) {
    const int16_t h = int16_t(open("zoltmap.000").ax);
    EXPECT_EQ(seek(h, 0, 2), int64_t(MAP.size()));
    EXPECT_EQ(read(h, 10), 0);
    // From here the position is carried along: 100, 50 further is 150, and the 20 bytes read make
    // 170. The refused seek that follows must leave it there, which the seek by 0 confirms.
    EXPECT_EQ(seek(h, 100, 0), 100);
    EXPECT_EQ(seek(h, 50, 1), 150);
    std::vector<uint8_t> got;
    read(h, 20, &got);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), MAP.begin() + 150));
    EXPECT_EQ(seek(h, -1, 1), -1) << "a negative offset is refused with error 1";
    EXPECT_EQ(seek(h, 0, 1), 170);
    EXPECT_EQ(seek(h, 1000000, 0), int64_t(MAP.size())) << "beyond the end gives the size";
    EXPECT_EQ(read(h, 1), 0);
    EXPECT_EQ(seek(h, 12345, 2), int64_t(MAP.size())) << "method 2 ignores the offset";
    EXPECT_EQ(seek(h, 0, 0), 0);
    EXPECT_EQ(read(h, 0), 0);
    EXPECT_EQ(seek(h, 0, 1), 0);
    EXPECT_EQ(sys_handle_size(h), int32_t(MAP.size()));
    sys_close(h);
}

TEST_F(RedirectTest, OperationsAMemberCannotHonourAreRefused) {
    const int16_t h = int16_t(open("zoltmap.000").ax);
    read(h, 10);
    struct Case {
        uint16_t ax;
        uint16_t bx;
        uint16_t cx;
    };
    const uint16_t mh = uint16_t(h);
    // Writing, duplicating, file times, locking and device-control calls that take a handle.
    // Duplicating onto a given handle (46h) appears twice, as the member may be the source in BX
    // or the target in CX. Each must fail with carry set and error 1, the DOS code for an invalid
    // function.
    const Case refused[] = {
        {0x4000, mh, 1}, {0x4500, mh, 0}, {0x5700, mh, 0}, {0x5701, mh, 0}, {0x5C00, mh, 0},
        {0x4600, mh, 9}, {0x4600, 1, mh}, {0x4400, mh, 0}, {0x4401, mh, 0}, {0x4402, mh, 0},
        {0x4403, mh, 0}, {0x4406, mh, 0}, {0x4407, mh, 0}, {0x440A, mh, 0}, {0x440C, mh, 0},
    };
    for (const Case& c : refused) {
        const Regs r = dos(c.ax, c.bx, c.cx);
        EXPECT_TRUE(r.carry) << std::hex << c.ax;
        EXPECT_EQ(r.ax, 1) << std::hex << c.ax;
    }
    EXPECT_EQ(seek(h, 0, 1), 10) << "refusals leave the member unchanged";
    sys_close(h);
}

TEST_F(RedirectTest, ClosingTwiceReachesTheFileSystemTheSecondTime) {
    const int16_t h = int16_t(open("zoltpos.000").ax);
    EXPECT_FALSE(dos(0x3E00, uint16_t(h)).carry);
    // The handle number is forgotten on close, so the same number is no longer taken for the
    // member and the second close gets DOS's own answer.
    EXPECT_EQ(pack_state.member_handle, -1);
    const Regs again = dos(0x3E00, uint16_t(h));
    EXPECT_TRUE(again.carry);
    EXPECT_EQ(again.ax, 6) << "invalid handle";
}

TEST_F(RedirectTest, ExistAndTheCurrentFileSeeMembers) {
    EXPECT_EQ(file_exist("ZOLTPOS.000"), 1);
    EXPECT_EQ(pack_state.open_member, nullptr);
    ASSERT_EQ(file_ropen("zoltmap.000"), 1);
    EXPECT_EQ(file_size(), int32_t(MAP.size()));
    std::vector<uint8_t> got(MAP.size() + 5);
    EXPECT_EQ(file_read(uint16_t(got.size()), got.data()), MAP.size());
    got.resize(MAP.size());
    EXPECT_EQ(got, MAP);
    EXPECT_EQ(file_close(), 1);
    EXPECT_EQ(pack_state.open_member, nullptr);
}

TEST_F(RedirectTest, RemoveUnhooksAndClosesTheMember) {
    const FarPtr handler = machine_.vector(0x21);
    const int16_t h = int16_t(open("zoltpos.000").ax);
    pack_remove();
    EXPECT_NE(machine_.vector(0x21), handler);
    EXPECT_EQ(pack_state.open_member, nullptr);
    // The member's handle is one DOS knows, that of the pack file, so after the removal this close
    // goes straight to DOS and fails only if pack_remove closed it.
    EXPECT_TRUE(dos(0x3E00, uint16_t(h)).carry) << "the pack file's handle was closed";
    EXPECT_EQ(sys_open_read("zoltpos.000"), ERR_FILE_MISSING);
    pack_remove();  // not installed: nothing happens
    // Heap blocks are taken from the top down and counted in 16-byte paragraphs: the 8000h-byte
    // scratch block is 2048 of them, and the 2049 counts one more. A member's records left behind
    // would put heap_lowest lower.
    EXPECT_EQ(heap_lowest, heap_top - 65 - 2049) << "only the file buffer and the scratch block are left on the heap";
}

TEST_F(RedirectTest, InstallingAgainOnlyReplacesThePath) {
    const FarPtr handler = machine_.vector(0x21);
    pack_install("missing.pak");
    EXPECT_EQ(machine_.vector(0x21), handler);
    EXPECT_TRUE(open("zoltpos.000").carry);
    pack_install(path("game.pak").c_str());
    EXPECT_EQ(read_all("zoltpos.000"), POS);
}

TEST_F(RedirectTest, TerminatePutsThePreviousHandlerBackFirst) {
    const FarPtr handler = machine_.vector(0x21);
    open("zoltpos.000");
    FarPtr at_exit{};
    try {
        dos(0x4C03);
        ADD_FAILURE() << "terminate came back";
    } catch (const pc98::DosExit& e) {
        EXPECT_EQ(e.code, 3);
        // Read at the moment DOS is asked to end the program: looked at later, the vector would
        // not show whether it was restored before or after that call.
        at_exit = machine_.vector(0x21);
    }
    EXPECT_NE(at_exit, handler);
    EXPECT_EQ(pack_state.busy, 0);
}

// Passed-on calls reach the previous handler with the caller's registers.
class PassOnTest : public PackTest {
protected:
    PassOnTest() {
        const FarPtr dos21 = machine_.vector(0x21);
        // Hooked before the install, so that the pack finds this handler as the previous one. The
        // registers are copied before DOS runs, since DOS writes its results into the same r.
        machine_.set_vector(0x21, register_code([this, dos21](Regs& r) {
                                seen.push_back(r);
                                far_call(dos21, r);
                            }));
        install(packer::build_pack({member("zoltpos.000", METHOD_STORED, POS)}, PACK_DEFAULT_KEY));
    }
    // The pack's removal still calls DOS through the recording handler, so it
    // must happen while `seen` lives.
    ~PassOnTest() override { pack_remove(); }
    std::vector<Regs> seen;
};

TEST_F(PassOnTest, UntouchedRegistersForCallsNotTaken) {
    const int16_t h = int16_t(open("zoltpos.000").ax);
    seen.clear();
    Regs r;
    r.ax = 0x4408;  // device control without a handle
    // This function takes a drive number in BX, not a handle. A number that happens to equal the
    // member's handle must therefore not get the call refused.
    r.bx = uint16_t(h);
    r.cx = 0x1234;
    r.dx = 0x5678;
    r.si = 0x9ABC;
    r.di = 0xDEF0;
    r.bp = 0x1357;
    r.ds = 0x2468;
    r.es = 0x1111;
    r.carry = true;
    const Regs sent = r;
    int86(0x21, r);
    ASSERT_EQ(seen.size(), 1u);
    const Regs& got = seen[0];
    EXPECT_EQ(got.ax, sent.ax);
    EXPECT_EQ(got.bx, sent.bx);
    EXPECT_EQ(got.cx, sent.cx);
    EXPECT_EQ(got.dx, sent.dx);
    EXPECT_EQ(got.si, sent.si);
    EXPECT_EQ(got.di, sent.di);
    EXPECT_EQ(got.bp, sent.bp);
    EXPECT_EQ(got.ds, sent.ds);
    EXPECT_EQ(got.es, sent.es);
    EXPECT_EQ(got.carry, sent.carry);
    // Member reads are answered without reaching it; the pack file's own reads go past the redirection.
    seen.clear();
    read(h, 10);
    EXPECT_EQ(seen.size(), 0u) << "the 76-byte member was buffered whole at open";
    sys_close(h);
    seen.clear();
    read_all("zoltpos.000");
    ASSERT_FALSE(seen.empty());
    // The pack's own opens of its file may be recorded here. They are told from the caller's by
    // DS, as open() puts its name in the scratch segment.
    for (const Regs& call : seen)
        EXPECT_FALSE(call.ah() == 0x3D && call.ds == scratch_) << "the caller's own open was passed on";
}

TEST_F(PackTest, PathsThatNameNoPackGoToTheFileSystem) {
    write_host("zoltpos.000", {5});
    for (const std::string& p : {std::string(""), path("missing.pak"), "/" + std::string(200, 'p') + "/game.pak"}) {
        pack_install(p.c_str());
        EXPECT_EQ(read_all("zoltpos.000"), (std::vector<uint8_t>{5})) << p;
    }
    EXPECT_STREQ(pack_state.pack_path, "") << "a path that does not fit is not kept";
}

// MZ images: (pages - 1) * 512 + last-page count, or pages * 512 when the count is 0.
TEST_F(PackTest, ExePacksBeginAtTheImageEnd) {
    struct Case {
        uint16_t last_page;
        uint16_t pages;
        size_t image;
    };
    const auto pack = packer::build_pack({member("zoltpos.000", METHOD_STORED, POS)}, PACK_DEFAULT_KEY);
    // Worked out: 3 * 512 = 1536, 2 * 512 + 100 = 1124, and 0 * 512 + 6 = 6. The last image is no
    // longer than the six header bytes that give its size, so the pack starts right behind them.
    for (const Case c : {Case{0, 3, 1536}, Case{100, 3, 1124}, Case{6, 1, 6}}) {
        std::vector<uint8_t> exe(c.image, 0xCC);
        exe[0] = 'M';
        exe[1] = 'Z';
        exe[2] = uint8_t(c.last_page);
        exe[3] = uint8_t(c.last_page >> 8);
        exe[4] = uint8_t(c.pages);
        exe[5] = uint8_t(c.pages >> 8);
        install(exe + pack, "ZOLT.EXE");
        EXPECT_EQ(read_all("zoltpos.000"), POS) << c.last_page << " " << c.pages;
    }
    // Not an MZ file, or too short for its header: no member.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{'Z', 'M', 0, 0, 1, 0} + pack, std::vector<uint8_t>{'M', 'Z'}}) {
        install(bad, "zolt.exe");
        EXPECT_TRUE(open("zoltpos.000").carry);
    }
    // Any other file is a pack of its own from offset 0.
    install(pack, "zolt.dat");
    EXPECT_EQ(read_all("zoltpos.000"), POS);
}

TEST_F(PackTest, ElfProgramsCarryTheirPackBehindTheImage) {
    auto program = read_host("/proc/self/exe");
    const auto end = packer::elf_image_end(program);
    ASSERT_TRUE(end.has_value());
    // The appended pack must start exactly where the reader takes the image to end; bytes left
    // behind the image would stand between the two.
    ASSERT_EQ(*end, program.size()) << "the linker left bytes behind the image";
    install(program + packer::build_pack({member("zoltpos.000", METHOD_STORED, POS)}, PACK_DEFAULT_KEY), "zoltrax");
    EXPECT_EQ(read_all("zoltpos.000"), POS);
    // The reader's own image end agrees with the builder's.
    ElfLayout layout{};
    ASSERT_TRUE(elf_layout(program.data(), uint32_t(program.size()), layout));
    const uint64_t ph_bytes = uint64_t(layout.ph_count) * layout.ph_entry_size;
    EXPECT_EQ(elf_segments_end(layout, program.data() + layout.ph_offset, uint32_t(ph_bytes)), *end);
}

TEST_F(PackTest, DamagedPacksEndTheWalk) {
    const auto good = raw_member(PACK_STORED, "good.bin", {1, 2, 3}, 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> pack;
    };
    // Each pack goes wrong at one point. The check byte is the method's complement, FFh for 0 and
    // FDh for 2, so the unknown method fails by itself. FFFFFFF0h plus the 32-byte header is 10h
    // in 32 bits, so a wrapped sum would look like an offset inside the file.
    const Case cases[] = {
        {"method check wrong", raw_member(0, 0x00, 0, "bad.bin", 7, {9}, 1, 1) + good},
        {"unknown method", raw_member(2, 0xFD, 0, "good.bin", 8, {1, 2, 3}, 3, 3)},
        {"data past the end", raw_member(0, 0xFF, 0, "skip.bin", 8, {9}, 1, 5000) + good},
        {"own data past the end", raw_member(0, 0xFF, 0, "good.bin", 8, {1, 2, 3}, 3, 4)},
        {"size wraps 32 bits", raw_member(0, 0xFF, 0, "skip.bin", 8, {}, 0, 0xFFFFFFF0u) + good},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
    };
    for (const Case& c : cases) {
        install(c.pack);
        EXPECT_TRUE(open("good.bin").carry) << c.what;
        EXPECT_EQ(heap_lowest, heap_top - 65 - 2049) << c.what << ": records left on the heap";
    }
    // The same layout with sound sizes: the walk steps 32 + 2 bytes to offset 34 and finds
    // good.bin.
    install(raw_member(0, 0xFF, 0, "skip.bin", 8, {9, 9}, 2, 2) + good);
    EXPECT_EQ(read_all("good.bin"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PackTest, NamesFillingAllThirteenBytesCompareWithinThem) {
    install(
        raw_member(0, 0xFF, 0, "ABCDEFGHIJKLM", 13, {4, 2}, 2, 2) +
        raw_member(0, 0xFF, PACK_NAME_INVERTED, "\xBE\xBD\xBC\xBB\xBA\xB9\xB8\xB7\xB6\xB5\xB4\xB3\xB2", 13, {6}, 1, 1));
    EXPECT_EQ(read_all("abcdefghijklm"), (std::vector<uint8_t>{4, 2}));
    // With no room for a closing zero, the length must be judged by the field: 14 letters whose
    // first 13 match, and 12 letters that match as far as they go, must both miss.
    EXPECT_TRUE(open("ABCDEFGHIJKLMN").carry);
    EXPECT_TRUE(open("ABCDEFGHIJKL").carry);
    // The inverted name: ~'A' = BEh ... ~'M' = B2h.
    install(
        raw_member(0, 0xFF, PACK_NAME_INVERTED, "\xBE\xBD\xBC\xBB\xBA\xB9\xB8\xB7\xB6\xB5\xB4\xB3\xB2", 13, {6}, 1, 1));
    EXPECT_EQ(read_all("ABCDEFGHIJKLM"), (std::vector<uint8_t>{6}));
}

}  // namespace
