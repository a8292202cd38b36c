// The pack behind the built program: its members, their order, methods and
// sizes, the bytes the redirection serves, and generators that give the
// same bytes on every run.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "data_fixture.h"
#include "support/course_list.h"

namespace {

using test_support::course_file;

struct Expected {
    std::string name;
    uint8_t method;
    uint32_t size;
};

// The members in the pack's order: pictures and font, each course's map
// (40 tile bytes a row) with its overlays (48 rows), then the position files
// (four bytes a point), the only members stored as they are.
std::vector<Expected> members() {
    // Each .bft size is 80 bytes ahead of the pictures plus their four colour planes. zoltmap.bft
    // has 256 pictures of 16 x 16 dots at 4 x 32 = 128 bytes, so 32768 + 80 = 32848.
    std::vector<Expected> m = {{"logo2p.bft", 1, 25680},
                               {"vxlogo.bft", 1, 1360},
                               {"wareme16.fnt", 1, 8224},
                               {"zoltmap.bft", 1, 32848},
                               {"zoltcar.bft", 1, 49232}};
    for (const ShippedCourse& s : SHIPPED) {
        m.push_back({course_file("zoltmap", s.number), 1, s.rows * 40});
        // The digit i becomes part of the base name, so the single overlay of courses 5 and 14 is
        // built from "zoltmap0". It follows its own course's map directly.
        for (int i = 0; i < s.overlays; ++i)
            m.push_back({course_file("zoltmap" + std::to_string(i), s.number), 1, 48 * 40});
    }
    // A second loop, because the position files come after the maps of every course. Nineteen
    // points give 76 bytes. The unsigned 4u keeps the product unsigned; a plain 4 would make it an
    // int, which the braces refuse to narrow to uint32_t.
    for (const ShippedCourse& s : SHIPPED) m.push_back({course_file("zoltpos", s.number), 0, s.points * 4u});
    return m;
}

// File offset of the first byte behind the ELF image, where the first pack header is expected. A
// program whose layout cannot be read gives 0, which the caller's ASSERT_GT turns into a failure.
uint64_t pack_start(const std::vector<uint8_t>& program) {
    ElfLayout layout{};
    if (!elf_layout(program.data(), uint32_t(program.size()), layout)) return 0;
    const uint64_t ph_bytes = uint64_t(layout.ph_count) * layout.ph_entry_size;
    const uint64_t segments = elf_segments_end(layout, program.data() + layout.ph_offset, uint32_t(ph_bytes));
    // Either the segments or the section table may end last in the file, so the later end counts.
    return std::max(segments, layout.section_table_end);
}

}  // namespace

TEST_F(DataTest, PackHoldsItsMembersInOrder) {
    const std::vector<uint8_t> program = read_host(PROGRAM);
    uint64_t at = pack_start(program);
    ASSERT_GT(at, 0u);
    for (const Expected& e : members()) {
        SCOPED_TRACE(e.name);
        // Has to stop the test: decoding the header below would otherwise read past the end of the
        // program.
        ASSERT_LE(at + 32, program.size());
        const PackEntryHeader h = pack_header_decode(&program[size_t(at)]);
        EXPECT_STREQ(reinterpret_cast<const char*>(h.name), e.name.c_str());
        EXPECT_EQ(h.method, e.method);
        // The check byte is the complement of the method: 1 goes with FEh, 0 with FFh.
        EXPECT_EQ(uint8_t(h.method ^ h.method_check), 0xFF);
        EXPECT_EQ(h.flags, 0);
        EXPECT_EQ(h.size, e.size);
        // The step uses the packed size, not the unpacked one checked above. A wrong packed size
        // therefore shows up as a wrong name at the next member, or as a wrong end after the last.
        at += 32 + h.packed_size;
    }
    EXPECT_EQ(at, program.size()) << "nothing follows the last member";
}

TEST_F(DataTest, RedirectionServesTheBuiltMemberFiles) {
    for (const Expected& e : members()) {
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> served = dos_bytes(e.name.c_str());
        // dos_bytes gives an empty vector when the open fails, so a member that is not served
        // appears here as size 0.
        EXPECT_EQ(served.size(), e.size);
        EXPECT_TRUE(served == read_host(DATA_DIR + "/" + e.name));
    }
}

TEST_F(DataTest, GeneratorsGiveTheSameBytesAgain) {
    const std::string src = ZOLTRAX_SOURCE_DIR "/data";
    const std::string out = dir_.path().string();
    std::string courses;
    for (int16_t n : test_support::listed_course_numbers())
        courses += " " + src + "/courses/course_" + test_support::three_digits(n) + ".txt";
    const std::string commands[] = {
        std::string(ZOLTRAX_ARTGEN) + " " + src + "/palette.txt " + out,
        std::string(ZOLTRAX_FONTGEN) + " /usr/share/unifont/unifont_jp.hex " + out + "/wareme16.fnt",
        std::string(ZOLTRAX_COURSEGEN) + " " + out + courses + " 2>/dev/null",
        std::string(ZOLTRAX_BOOKGEN) + " " + out + "/zolt.dat " + src + "/book.txt " + out,
    };
    // A generator that exits with an error ends the test, since the comparisons below need its
    // output in the scratch directory.
    for (const std::string& c : commands) ASSERT_EQ(std::system(c.c_str()), 0) << c;
    for (const Expected& e : members())
        EXPECT_TRUE(read_host(out + "/" + e.name) == read_host(DATA_DIR + "/" + e.name)) << e.name;
    // The overlay maps the descriptions give are the ones the list names.
    for (const test_support::ListedCourse& c : test_support::listed_courses())
        for (int i = 0; i < 8; ++i) {
            const std::string overlay = course_file("zoltmap" + std::to_string(i), c.number);
            // Checked both ways for the digits 0 to 7: a listed overlay must have been written,
            // and an unlisted one must not exist.
            const bool listed = std::find(c.overlays.begin(), c.overlays.end(), overlay) != c.overlays.end();
            EXPECT_EQ(std::filesystem::exists(out + "/" + overlay), listed) << overlay;
        }
    // The record book is not a pack member, so the loop over members() does not cover it.
    EXPECT_TRUE(read_host(out + "/zolt.dat") == read_host(DATA_DIR + "/zolt.dat"));
}
