/*
 * Reads members back through DOS calls and through the member functions and checks bytes,
 * positions and decoder state. RoundTripTest puts every content in every variant into one pack, 14
 * contents by 8 variants, and its tests find each member again by the name built from the two
 * indexes. Those tests compare whole reads, small pieces, seeks and a bytewise twin. The tests on
 * PackTest pin down single rules: the buffered file, the scrambling, the run-length code and the
 * end of a stored member.
 */
#include <gtest/gtest.h>

#include "pack_fixture.h"

namespace {

using packer::METHOD_RLE;
using packer::METHOD_STORED;

std::vector<uint8_t> run(uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); }

struct Content {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Run-length edge cases: runs of 2, 3, 257, 258 and longer, runs at the very
// end, a start with FFh, a byte right after a run equal to it.
std::vector<Content> contents() {
    return {
        {"empty", {}},
        {"one byte", {0x41}},
        {"pair", run(0x41, 2)},
        {"three", run(0x41, 3)},
        {"257", run(0x41, 257)},
        {"258", run(0x41, 258)},
        {"259", run(0x41, 259)},
        {"600 with tail", run(0x00, 600) + std::vector<uint8_t>{1, 2}},
        {"run at the end", std::vector<uint8_t>{1, 2, 3} + run(0x7E, 40)},
        {"FF start", std::vector<uint8_t>{0xFF, 0x01, 0xFF, 0xFF, 0xFF}},
        {"all FF", run(0xFF, 300)},
        {"alternating",
         [] {
             std::vector<uint8_t> v;
             for (int i = 0; i < 700; ++i) v.push_back(i % 2 ? 0xAA : 0x55);
             return v;
         }()},
        {"mixed runs",
         [] {
             std::vector<uint8_t> v;
             // Runs of 2, 3, 4, 5 and 1 bytes in turn, each followed by a pair of another value.
             // The pairs are the costly case, as a run of exactly two still needs a count of 0.
             for (int k = 1; k < 40; ++k) v = v + run(uint8_t(k * 7), size_t(k % 5 + 1)) + run(uint8_t(k), 2);
             return v;
         }()},
        {"counting", counting_bytes(1500)},
    };
}

struct Variant {
    uint8_t method;
    bool scrambled;
    bool inverted;
};
const Variant VARIANTS[] = {
    {METHOD_STORED, false, false}, {METHOD_STORED, true, false}, {METHOD_STORED, false, true},
    {METHOD_STORED, true, true},   {METHOD_RLE, false, false},   {METHOD_RLE, true, false},
    {METHOD_RLE, false, true},     {METHOD_RLE, true, true},
};

class RoundTripTest : public PackTest {
protected:
    // Every content in every variant, named m<variant>_<content>.bin.
    RoundTripTest() {
        std::vector<packer::Member> members;
        const auto cs = contents();
        for (size_t v = 0; v < std::size(VARIANTS); ++v)
            for (size_t c = 0; c < cs.size(); ++c)
                members.push_back(
                    member(name(v, c), VARIANTS[v].method, cs[c].bytes, VARIANTS[v].scrambled, VARIANTS[v].inverted));
        install(packer::build_pack(members, PACK_DEFAULT_KEY));
    }
    // name(4, 2) gives m4_2.bin, the pair in plain run-length code. The longest, such as
    // m7_13.bin, have 9 characters and fit the 13-byte name field.
    static std::string name(size_t v, size_t c) {
        std::string n = "m";
        n += std::to_string(v);
        n += '_';
        n += std::to_string(c);
        n += ".bin";
        return n;
    }
};

TEST_F(RoundTripTest, PiecesOfAnySizeGiveTheSameBytesWithExactPositions) {
    const auto cs = contents();
    for (size_t v = 0; v < std::size(VARIANTS); ++v) {
        for (size_t c = 0; c < cs.size(); ++c) {
            const std::string n = name(v, c);
            SCOPED_TRACE(n + " " + cs[c].what);
            EXPECT_EQ(read_all(n.c_str()), cs[c].bytes);
            for (const uint16_t piece : {uint16_t(1), uint16_t(7), uint16_t(512)}) {
                const int16_t h = int16_t(open(n.c_str()).ax);
                std::vector<uint8_t> got;
                while (true) {
                    const uint16_t n_read = read(h, piece, &got);
                    ASSERT_EQ(pack_state.open_member->position, got.size()) << "piece " << piece;
                    // A short read marks the end. When the size is a multiple of the piece, one
                    // more read gives 0: 700 bytes in sevens take 100 full reads and an empty one.
                    if (n_read < piece) break;
                }
                EXPECT_EQ(got, cs[c].bytes) << "piece " << piece;
                sys_close(h);
            }
        }
    }
}

TEST_F(RoundTripTest, RewindAndSkipLandOnTheRightByteAlsoInsideARun) {
    const auto cs = contents();
    for (size_t v = 0; v < std::size(VARIANTS); ++v) {
        for (size_t c = 0; c < cs.size(); ++c) {
            const auto& bytes = cs[c].bytes;
            const std::string n = name(v, c);
            SCOPED_TRACE(n + " " + cs[c].what);
            const int16_t h = int16_t(open(n.c_str()).ax);
            // The order makes the seeks go both ways. For the 602 bytes of "600 with tail" the
            // targets are 301, 1, 200, 602 and 0. The empty member is asked for 1 as well and
            // lands on 0, as the target is cut to the size.
            for (const size_t asked : {bytes.size() / 2, size_t(1), bytes.size() / 3, bytes.size(), size_t(0)}) {
                read(h, 5);  // leave the member somewhere else first, possibly inside a run
                const size_t target = std::min(asked, bytes.size());
                ASSERT_EQ(seek(h, int32_t(asked), 0), int64_t(target));
                std::vector<uint8_t> got;
                read(h, 20, &got);
                const size_t expect = std::min<size_t>(20, bytes.size() - target);
                ASSERT_EQ(got.size(), expect);
                EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + long(target))) << "at " << target;
            }
            EXPECT_EQ(seek(h, 0, 2), int64_t(bytes.size()));
            sys_close(h);
        }
    }
}

// A read takes the rest of a run at once: it must leave the member exactly
// as the byte function taken once a byte leaves it, after every piece.
TEST_F(RoundTripTest, AReadLeavesTheMemberAsTheByteFunctionTakenByteByByte) {
    const auto cs = contents();
    const std::string pack = path("game.pak");
    for (size_t v = 0; v < std::size(VARIANTS); ++v) {
        for (size_t c = 0; c < cs.size(); ++c) {
            const std::string n = name(v, c);
            SCOPED_TRACE(n + " " + cs[c].what);
            // Two independent openings of the same member, made without the DOS calls, so that
            // both can be open at once and advance in step.
            PackMember* fast = pack_open_member(n.c_str(), pack.c_str());
            PackMember* exact = pack_open_member(n.c_str(), pack.c_str());
            ASSERT_NE(fast, nullptr);
            ASSERT_NE(exact, nullptr);
            for (const uint16_t piece : {uint16_t(3), uint16_t(300), uint16_t(1), uint16_t(0x7000)}) {
                const uint16_t got = member_read(fast, piece, FarPtr{scratch_, 0});
                uint16_t want = 0;
                // The count is tested before a byte is taken: one call too many would leave this
                // member a byte ahead, and the fields compared below would differ although
                // member_read did its part.
                for (uint16_t b; want < piece && (b = exact->read_byte(exact)) != BYTE_END; ++want)
                    ASSERT_EQ(peekb(scratch_, want), b) << "piece " << piece << " byte " << want;
                ASSERT_EQ(got, want) << "piece " << piece;
                EXPECT_EQ(fast->position, exact->position);
                EXPECT_EQ(fast->run_count, exact->run_count);
                EXPECT_EQ(fast->run_byte, exact->run_byte);
                EXPECT_EQ(fast->packed_read, exact->packed_read);
            }
            member_close(exact);
            member_close(fast);
        }
    }
}

// Pieces that end inside the buffer, across its refills and past the file's end.
TEST_F(PackTest, ABufferedFileGivesItsBytesInPiecesOfAnySize) {
    const std::vector<uint8_t> bytes = counting_bytes(1500);
    write_host(path("plain.bin"), bytes);
    // 511 and 513 lie either side of the 512-byte buffer, and 2000 is more than the whole file, so
    // its first read comes back short.
    for (const int16_t piece : {int16_t(1), int16_t(100), int16_t(511), int16_t(513), int16_t(2000)}) {
        BufferedFile* f = bfile_open(path("plain.bin").c_str());
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> got;
        int16_t n = 0;
        do {
            std::vector<uint8_t> part(size_t(piece), 0xEE);
            n = bfile_read(f, piece, part.data());
            got.insert(got.end(), part.begin(), part.begin() + n);
        } while (n == piece);
        EXPECT_EQ(got, bytes) << "piece " << piece;
        EXPECT_EQ(bfile_getc(f), BYTE_END);
        bfile_close(f);
    }
}

TEST_F(PackTest, ScrambledBytesAreHalvesExchangedThenXoredWithTheKey) {
    const auto p = packer::build_pack({member("s.bin", METHOD_STORED, {0x12, 0xF0}, true)}, 0x3C);
    ASSERT_EQ(p.size(), 34u);
    // 12h with its halves exchanged is 21h, and 21h xor 3Ch is 1Dh; F0h becomes 0Fh, then 33h. The
    // data starts at 32, behind the header.
    EXPECT_EQ(p[32], 0x21 ^ 0x3C);
    EXPECT_EQ(p[33], 0x0F ^ 0x3C);
    // The reader takes the key from pack_state, so it must be the builder's before the member is
    // read.
    pack_state.pack_key = 0x3C;
    install(p);
    EXPECT_EQ(read_all("s.bin"), (std::vector<uint8_t>{0x12, 0xF0}));
}

TEST_F(PackTest, TheRunLengthCodeDecodesAsWritten) {
    struct Case {
        std::vector<uint8_t> coded;
        std::vector<uint8_t> decoded;
    };
    // Two equal bytes are followed by a count of further ones. In the first case 2 + 255 gives
    // 257; the next 41h equals the byte before it, so it forms a pair at once and 05h is its
    // count: 257 + 1 + 5 = 263. In the last case the final FFh pairs with the run in the same way,
    // and the data ends where its count would stand, giving 3.
    const Case cases[] = {
        {{0x41, 0x41, 0xFF, 0x41, 0x05}, run(0x41, 263)},
        {{0x41, 0x41, 0x00, 0x42}, {0x41, 0x41, 0x42}},
        {{0x41, 0x41, 0x01}, run(0x41, 3)},
        {{0x41, 0x41, 0x41}, run(0x41, 67)},
        {{0x41, 0x41}, run(0x41, 2)},
        {{0xFF, 0x01}, {0xFF, 0x01}},
        {{0xFF, 0xFF, 0x00, 0xFF}, run(0xFF, 3)},
    };
    for (const Case& c : cases) {
        install(raw_member(PACK_RLE, "r.bin", c.coded, uint32_t(c.decoded.size())));
        EXPECT_EQ(read_all("r.bin", 1), c.decoded);
        EXPECT_EQ(read_all("r.bin"), c.decoded);
    }
    // The builder writes the same codes.
    EXPECT_EQ(packer::rle_encode(run(0x41, 263)), (std::vector<uint8_t>{0x41, 0x41, 0xFF, 0x41, 0x05}));
    EXPECT_EQ(packer::rle_encode({0x41, 0x41, 0x42}), (std::vector<uint8_t>{0x41, 0x41, 0x00, 0x42}));
}

TEST_F(PackTest, AStoredMemberEndsAtItsPackedSize) {
    install(raw_member(PACK_STORED, "a.bin", {1, 2, 3}, 3) + raw_member(PACK_STORED, "b.bin", {4, 5}, 2));
    const int16_t h = int16_t(open("a.bin").ax);
    std::vector<uint8_t> got;
    // The data of a.bin ends at offset 35, where the header of b.bin begins. Without the bound by
    // packed size, a read of 100 would run on into it.
    EXPECT_EQ(read(h, 100, &got), 3);
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read(h, 100), 0);
    sys_close(h);
    EXPECT_EQ(read_all("b.bin"), (std::vector<uint8_t>{4, 5}));
}

}  // namespace
