// The pack behind the built program: its members, their order, methods and
// sizes, the bytes the redirection serves, and generators that give the
// same bytes on every run.
#include <cstdlib>

#include "data_fixture.h"

namespace {

struct Expected {
    const char* name;
    uint8_t method;
    uint32_t size;
};

constexpr Expected MEMBERS[] = {
    {"logo2p.bft", 1, 25680},  {"vxlogo.bft", 1, 1360},   {"wareme16.fnt", 1, 8224}, {"zoltmap.bft", 1, 32848},
    {"zoltcar.bft", 1, 49232}, {"zoltmap.000", 1, 20480}, {"zoltmap.001", 1, 20480}, {"zoltmap.003", 1, 10240},
    {"zoltmap.005", 1, 20480}, {"zoltmap0.005", 1, 1920}, {"zoltmap.014", 1, 20480}, {"zoltmap0.014", 1, 1920},
    {"zoltpos.000", 0, 76},    {"zoltpos.001", 0, 68},    {"zoltpos.003", 0, 72},    {"zoltpos.005", 0, 116},
    {"zoltpos.014", 0, 96},
};

uint64_t pack_start(const std::vector<uint8_t>& program) {
    ElfLayout layout{};
    if (!elf_layout(program.data(), uint32_t(program.size()), layout)) return 0;
    const uint64_t ph_bytes = uint64_t(layout.ph_count) * layout.ph_entry_size;
    const uint64_t segments = elf_segments_end(layout, program.data() + layout.ph_offset, uint32_t(ph_bytes));
    return std::max(segments, layout.section_table_end);
}

}  // namespace

TEST_F(DataTest, PackHoldsTheSeventeenMembersInOrder) {
    const std::vector<uint8_t> program = read_host(PROGRAM);
    uint64_t at = pack_start(program);
    ASSERT_GT(at, 0u);
    for (const Expected& e : MEMBERS) {
        SCOPED_TRACE(e.name);
        ASSERT_LE(at + 32, program.size());
        const PackEntryHeader h = pack_header_decode(&program[size_t(at)]);
        EXPECT_STREQ(reinterpret_cast<const char*>(h.name), e.name);
        EXPECT_EQ(h.method, e.method);
        EXPECT_EQ(uint8_t(h.method ^ h.method_check), 0xFF);
        EXPECT_EQ(h.flags, 0);
        EXPECT_EQ(h.size, e.size);
        at += 32 + h.packed_size;
    }
    EXPECT_EQ(at, program.size()) << "nothing follows the last member";
}

TEST_F(DataTest, RedirectionServesTheBuiltMemberFiles) {
    for (const Expected& e : MEMBERS) {
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> served = dos_bytes(e.name);
        EXPECT_EQ(served.size(), e.size);
        EXPECT_TRUE(served == read_host(DATA_DIR + "/" + e.name));
    }
}

TEST_F(DataTest, GeneratorsGiveTheSameBytesAgain) {
    const std::string src = ZOLTRAX_SOURCE_DIR "/data";
    const std::string out = dir_.string();
    std::string courses;
    for (const char* n : {"000", "001", "003", "005", "014"}) courses += " " + src + "/courses/course_" + n + ".txt";
    const std::string commands[] = {
        std::string(ZOLTRAX_ARTGEN) + " " + src + "/palette.txt " + out,
        std::string(ZOLTRAX_FONTGEN) + " /usr/share/unifont/unifont_jp.hex " + out + "/wareme16.fnt",
        std::string(ZOLTRAX_COURSEGEN) + " " + out + courses + " 2>/dev/null",
        std::string(ZOLTRAX_BOOKGEN) + " " + out + "/zolt.dat " + src + "/book.txt " + out,
    };
    for (const std::string& c : commands) ASSERT_EQ(std::system(c.c_str()), 0) << c;
    for (const Expected& e : MEMBERS)
        EXPECT_TRUE(read_host(out + "/" + e.name) == read_host(DATA_DIR + "/" + e.name)) << e.name;
    EXPECT_TRUE(read_host(out + "/zolt.dat") == read_host(DATA_DIR + "/zolt.dat"));
}
