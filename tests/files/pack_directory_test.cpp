// Member opens answered from the directory of the pack's headers against
// the walk from the pack's start: the member, the buffer block's bytes and
// counts, and the file's position come out the same for every member, for
// names no header has, in damaged packs, in a pack rewritten under the
// same name and size, and with buffers of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pack_fixture.h"

namespace {

// What an open leaves: the member's fields, the bytes of its buffer block
// (for a failed open, the freed block as the open left it) and where the
// file stands.
struct Opened {
    bool found = false;
    std::vector<uint32_t> fields;
    std::vector<uint8_t> buffer_block;
    int64_t position = -1;
    bool operator==(const Opened&) const = default;
};

class PackDirectoryTest : public PackTest {
protected:
    Opened open_with(PackMember* (*opener)(const char*, const char*), const std::string& pack,
                     const std::string& name) {
        const uint16_t capacity = pack_state.pack_buffer_size;
        const size_t block_bytes = sizeof(BufferedFile) + capacity;
        scribble_blocks(capacity);
        Opened o;
        const std::string file = path(pack);
        PackMember* m = opener(name.c_str(), file.c_str());
        if (m != nullptr) {
            o.found = true;
            o.fields = {m->packed_size,
                        m->packed_read,
                        m->data_offset,
                        m->position,
                        m->size,
                        m->run_count,
                        m->run_byte,
                        m->key,
                        uint32_t(m->read_byte == read_rle),
                        uint32_t(m->read_source == read_descrambled)};
            const auto* bytes = reinterpret_cast<const uint8_t*>(m->source);
            o.buffer_block.assign(bytes, bytes + block_bytes);
            o.position = sys_seek(m->source->handle, 0, 1);
            member_close(m);
            return o;
        }
        // The blocks the open took and gave back, as it left them.
        const uint16_t record = mem_alloc(uint16_t(sizeof(PackMember)));
        const uint16_t buffer = mem_alloc(uint16_t(block_bytes));
        const uint8_t* bytes = far_ram(buffer, 0);
        o.buffer_block.assign(bytes, bytes + block_bytes);
        mem_free(buffer);
        mem_free(record);
        return o;
    }

    // Whatever was left in the blocks an open takes is overwritten, so the
    // open must put every byte there itself.
    static void scribble_blocks(uint16_t capacity) {
        const uint16_t record = mem_alloc(uint16_t(sizeof(PackMember)));
        const uint16_t buffer = mem_alloc(uint16_t(sizeof(BufferedFile) + capacity));
        std::memset(far_ram(buffer, 0), 0xE7, sizeof(BufferedFile) + capacity);
        mem_free(buffer);
        mem_free(record);
    }

    // Every name in turn through the directory, then by the walk.
    void compare(const std::string& pack, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            SCOPED_TRACE(pack + ": " + name + ", buffer " + std::to_string(pack_state.pack_buffer_size));
            const Opened by_directory = open_with(pack_open_member, pack, name);
            const Opened walked = open_with(pack_open_member_walked, pack, name);
            EXPECT_EQ(by_directory.found, walked.found);
            EXPECT_TRUE(by_directory == walked);
        }
    }

    static std::vector<std::string> member_names(const std::vector<uint8_t>& pack) {
        std::vector<std::string> names;
        for (size_t at = 0; at + PACK_HEADER_SIZE <= pack.size();) {
            const PackEntryHeader h = pack_header_decode(&pack[at]);
            char name[PACK_NAME_SIZE + 1] = {};
            for (uint16_t i = 0; i < PACK_NAME_SIZE && h.name[i] != 0; ++i)
                name[i] = char((h.flags & PACK_NAME_INVERTED) ? uint8_t(~h.name[i]) : h.name[i]);
            names.emplace_back(name);
            at += PACK_HEADER_SIZE + h.packed_size;
        }
        return names;
    }

    // The members from the last back to the first (each open then walks
    // past what the directory knows), names no header has, the members in
    // a shuffled order and in capitals.
    static std::vector<std::string> names_to_open(const std::vector<std::string>& members) {
        std::vector<std::string> names(members.rbegin(), members.rend());
        for (const char* missing : {"zoltvtr.000", "zoltvtr.015", "", "nosuch.dat"}) names.emplace_back(missing);
        std::vector<std::string> shuffled = members;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
        names.insert(names.end(), shuffled.begin(), shuffled.end());
        for (std::string upper : members) {
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
            names.push_back(upper);
        }
        return names;
    }

    static std::vector<uint8_t> game_pack() {
        return read_host((std::filesystem::path(ZOLTRAX_BINARY_DIR) / "data" / "zoltrax.pak").string());
    }
};

TEST_F(PackDirectoryTest, TheGamesPackOpensAsWalkedWithBuffersOfEverySize) {
    const std::vector<uint8_t> pack = game_pack();
    const std::vector<std::string> members = member_names(pack);
    ASSERT_GT(members.size(), 10u);
    write_host(path("game.pak"), pack);
    for (const uint16_t capacity : {uint16_t(512), uint16_t(100), uint16_t(33), uint16_t(4096), uint16_t(5000)}) {
        pack_state.pack_buffer_size = capacity;
        compare("game.pak", names_to_open(members));
    }
}

TEST_F(PackDirectoryTest, DamagedPacksOpenAsWalked) {
    const std::vector<uint8_t> a = raw_member(PACK_STORED, "a.dat", std::vector<uint8_t>(700, 1), 700);
    const std::vector<uint8_t> b = raw_member(PACK_RLE, "b.dat", {5, 5, 3, 9}, 6);
    const std::vector<uint8_t> c = raw_member(PACK_STORED, "c.dat", std::vector<uint8_t>(40, 2), 40);
    const std::vector<uint8_t> bad_check = raw_member(PACK_STORED, 0x12, 0, "d.dat", 5, {1, 2}, 2, 2);
    const std::vector<uint8_t> bad_method = raw_member(7, "e.dat", {1, 2, 3}, 3);
    const std::vector<uint8_t> past_end = raw_member(PACK_STORED, 0xFF, 0, "f.dat", 5, {1}, 1, 100000);
    const std::vector<uint8_t> whole = a + b + c;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } packs[] = {
        {"a damaged header in the middle", a + bad_check + c},
        {"a member of an unknown method", a + bad_method + c},
        {"data running past the end", a + b + past_end + c},
        {"the last header cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 40 - 20)},
        {"a header at the very end cut short", a + std::vector<uint8_t>(b.begin(), b.begin() + 7)},
        {"an empty pack", {}},
    };
    const std::vector<std::string> names = {"c.dat", "b.dat",       "a.dat", "d.dat", "e.dat",
                                            "f.dat", "zoltvtr.003", "a.dat", "c.dat"};
    for (const auto& p : packs) {
        SCOPED_TRACE(p.what);
        write_host(path("damaged.pak"), p.bytes);
        for (const uint16_t capacity : {uint16_t(512), uint16_t(64)}) {
            pack_state.pack_buffer_size = capacity;
            compare("damaged.pak", names);
        }
    }
}

// The same name and size, other headers: every answer from the directory
// checks the header it answers from (or for a name no header has, the last
// header), so what the file now holds is what counts. The first member
// first: the directory knows it from before.
TEST_F(PackDirectoryTest, APackRewrittenUnderTheSameNameAndSizeOpensAsWalked) {
    const std::vector<uint8_t> pack = game_pack();
    const std::vector<std::string> members = member_names(pack);
    write_host(path("game.pak"), pack);
    compare("game.pak", names_to_open(members));
    std::vector<uint8_t> resized = pack;
    for (size_t at = 0; at + PACK_HEADER_SIZE <= resized.size();) {
        PackEntryHeader h = pack_header_decode(&resized[at]);
        h.size += 3;
        pack_header_encode(h, &resized[at]);
        at += PACK_HEADER_SIZE + h.packed_size;
    }
    write_host(path("game.pak"), resized);
    compare("game.pak", {members[1]});
    write_host(path("game.pak"), pack);
    compare("game.pak", {"zoltvtr.000"});
    write_host(path("game.pak"), resized);
    compare("game.pak", names_to_open(members));
}

}  // namespace
