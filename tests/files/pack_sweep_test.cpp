// Reads and skips that sweep a member's buffered bytes against the bytewise
// ones through the byte functions: the same bytes, results and fields of
// the member and its file after every step, over the game's pack and
// damaged copies of it, and over members made to stop at every awkward place.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "pack_fixture.h"

namespace {

using packer::METHOD_RLE;
using packer::METHOD_STORED;

constexpr uint16_t READ_LIMIT = 0x3000;
constexpr uint16_t PLANE_WINDOW = 0xA800;  // the segment plane 0 shows at

// The members of a pack of its own, in order: name and header offset.
struct Entry {
    std::string name;
    size_t header;
};
std::vector<Entry> entries(const std::vector<uint8_t>& pack) {
    std::vector<Entry> out;
    for (size_t at = 0; at + PACK_HEADER_SIZE <= pack.size();) {
        const PackEntryHeader h = pack_header_decode(&pack[at]);
        char name[PACK_NAME_SIZE + 1] = {};
        for (uint16_t i = 0; i < PACK_NAME_SIZE && h.name[i] != 0; ++i)
            name[i] = char((h.flags & PACK_NAME_INVERTED) ? uint8_t(~h.name[i]) : h.name[i]);
        out.push_back({name, at});
        at += PACK_HEADER_SIZE + h.packed_size;
    }
    return out;
}

class PackSweepTest : public PackTest {
protected:
    PackSweepTest() { bytewise_out_ = mem_alloc(READ_LIMIT); }

    // Opens `name` twice and walks both through the same seeded steps, the
    // one swept, the other bytewise, comparing after each.
    void compare(const std::string& pack, const std::string& name, unsigned seed) {
        SCOPED_TRACE(pack + ": " + name);
        PackMember* swept = pack_open_member(name.c_str(), path(pack).c_str());
        PackMember* bytewise = pack_open_member(name.c_str(), path(pack).c_str());
        ASSERT_EQ(swept == nullptr, bytewise == nullptr);
        if (swept == nullptr) return;
        std::mt19937 rng(seed);
        const uint16_t counts[] = {1, 2, 3, 39, 40, 255, 256, 257, 511, 512, 513, 1000, READ_LIMIT};
        for (int step = 0; step < 60; ++step) {
            const uint16_t n = counts[rng() % std::size(counts)];
            switch (rng() % 5) {
            case 0:
            case 1: {
                // Into plain RAM, or into a plane window (the bytes then go through the bus).
                const FarPtr into = step % 2 ? FarPtr{scratch_, 0} : FarPtr{PLANE_WINDOW, 0};
                const uint16_t a = member_read(swept, n, into);
                const uint16_t b = member_read_bytewise(bytewise, n, FarPtr{bytewise_out_, 0});
                ASSERT_EQ(a, b) << "read " << n << " at step " << step;
                std::vector<uint8_t> got(a), want(b);
                far_read(into.seg, into.off, got.data(), a);
                far_read(bytewise_out_, 0, want.data(), b);
                ASSERT_EQ(got, want) << "read " << n << " at step " << step;
                break;
            }
            case 2: ASSERT_EQ(member_skip(swept, n), member_skip_bytewise(bytewise, n)) << "skip at " << step; break;
            case 3:
                member_rewind(swept);
                member_rewind(bytewise);
                break;
            default:  // to the end, as a seek from the end does
                ASSERT_EQ(member_skip(swept, swept->size - swept->position),
                          member_skip_bytewise(bytewise, bytewise->size - bytewise->position))
                    << "to the end at " << step;
            }
            expect_same(*swept, *bytewise, step);
        }
        member_close(swept);
        member_close(bytewise);
    }

    static void expect_same(PackMember& a, PackMember& b, int step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.packed_read, b.packed_read);
        EXPECT_EQ(a.run_count, b.run_count);
        EXPECT_EQ(a.run_byte, b.run_byte);
        EXPECT_EQ(a.source->available, b.source->available);
        EXPECT_EQ(a.source->next, b.source->next);
        EXPECT_EQ(sys_seek(a.source->handle, 0, 1), sys_seek(b.source->handle, 0, 1));
    }

    void compare_all(const std::string& pack, const std::vector<uint8_t>& bytes) {
        write_host(path(pack), bytes);
        unsigned seed = 1;
        for (const Entry& e : entries(bytes)) compare(pack, e.name, seed++);
    }

    static std::vector<uint8_t> game_pack() {
        return read_host((std::filesystem::path(ZOLTRAX_BINARY_DIR) / "data" / "zoltrax.pak").string());
    }

    uint16_t bytewise_out_ = 0;
};

TEST_F(PackSweepTest, TheGamesMembersReadAsBytewise) {
    const std::vector<uint8_t> pack = game_pack();
    ASSERT_GT(entries(pack).size(), 10u);
    compare_all("game.pak", pack);
}

// Damage that still lets the members open: bytes of their data changed
// (new pairs, counts, ends), and headers whose sizes are wrong.
TEST_F(PackSweepTest, DamagedCopiesOfTheGamesMembersReadAsBytewise) {
    const std::vector<uint8_t> pack = game_pack();
    const std::vector<Entry> list = entries(pack);
    std::mt19937 rng(7);
    std::vector<uint8_t> flipped = pack;
    for (const Entry& e : list) {
        const PackEntryHeader h = pack_header_decode(&pack[e.header]);
        for (int k = 0; k < 12 && h.packed_size > 1; ++k) {
            const size_t at = e.header + PACK_HEADER_SIZE + rng() % h.packed_size;
            // A byte like its neighbour makes a pair; any other value a new count or byte.
            flipped[at] = k % 2 ? flipped[at - 1] : uint8_t(rng());
        }
    }
    compare_all("flipped.pak", flipped);

    for (const int64_t change : {-1000, -1, 1, 5000}) {
        std::vector<uint8_t> resized = pack;
        for (const Entry& e : list) {
            PackEntryHeader h = pack_header_decode(&resized[e.header]);
            h.size = uint32_t(std::max<int64_t>(0, int64_t(h.size) + change));
            pack_header_encode(h, &resized[e.header]);
        }
        compare_all("resized.pak", resized);
    }
}

std::string numbered(const char* prefix, size_t n) {
    std::string name = prefix;
    name += std::to_string(n);
    name += ".bin";
    return name;
}

std::vector<uint8_t> pairs_across(size_t n) {
    std::vector<uint8_t> v;
    for (size_t i = 0; v.size() < n; ++i) {
        v.push_back(uint8_t(i * 37));
        v.push_back(uint8_t(i * 37));
        v.push_back(uint8_t(i % 7 == 0 ? 0 : i));  // counts of 0 too
    }
    return v;
}

// Members whose pairs, counts and ends fall on every byte around the
// buffer's edges: coded data written as is, so a pair's count byte lies past
// a 512-byte edge, past the member's data, or at the file's end.
TEST_F(PackSweepTest, PairsAndEndsAtEveryEdgeReadAsBytewise) {
    std::vector<uint8_t> pack;
    std::vector<std::string> names;
    for (size_t end = 505; end < 520; ++end) {
        const std::vector<uint8_t> coded = pairs_across(end);
        for (const uint8_t method : {METHOD_RLE, METHOD_STORED}) {
            const std::string name = numbered("e", end * 2 + method);
            pack = pack + raw_member(method, name.c_str(), coded, uint32_t(coded.size() * 2));
            names.push_back(name);
        }
        // The data cut before its last count byte: a lone pair at the member's end.
        const std::string cut = numbered("c", end);
        pack = pack + raw_member(METHOD_RLE, cut.c_str(), {coded.begin(), coded.end() - 1}, uint32_t(coded.size() * 3));
        names.push_back(cut);
    }
    // Scrambled members go bytewise both ways; they take part all the same.
    pack = pack + packer::build_pack({member("s.bin", METHOD_RLE, pairs_across(2000), true)}, PACK_DEFAULT_KEY);
    names.push_back("s.bin");
    // A lone pair at the file's end.
    const std::vector<uint8_t> last = pairs_across(1030);
    pack = pack + raw_member(METHOD_RLE, "last.bin", {last.begin(), last.end() - 1}, 4000);
    names.push_back("last.bin");
    write_host(path("edges.pak"), pack);
    unsigned seed = 100;
    for (const std::string& n : names) compare("edges.pak", n, seed++);
}

}  // namespace
