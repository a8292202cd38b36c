/*
 * Builds a pack as a plain run of members, each a fixed-size header followed by its data, with no
 * index or end mark. build_pack has member_bytes check the name, compress, scramble and fill the
 * header for each one in the order given. Separate helpers find the end of an ELF image and
 * convert times to DOS form.
 */
#include "pack_writer.h"

#include <stdexcept>

namespace packer {

// Two equal bytes in a row are followed by a count of further repeats, 0 to 255: 41 41 41 41 42
// becomes 41 41 02 42. A lone pair grows by one byte.
std::vector<uint8_t> rle_encode(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    out.reserve(in.size());
    int last = -1;  // no byte yet: the first one never completes a pair
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = in[i];
        out.push_back(b);
        ++i;
        if (b != last) {
            last = b;
            continue;
        }
        size_t more = 0;
        while (more < 255 && i + more < in.size() && in[i + more] == b) ++more;
        out.push_back(uint8_t(more));
        // last stays b after a run, so a longer run goes on with one byte and a new count: 258
        // times 41 becomes 41 41 FF 41 00.
        i += more;
    }
    return out;
}

// Swaps the nibbles, then applies the key: 12h with key 0Fh gives 21h, then 2Eh. Undoing it takes
// the XOR first.
void scramble(std::vector<uint8_t>& bytes, uint8_t key) {
    for (uint8_t& b : bytes) b = uint8_t(uint8_t((b << 4) | (b >> 4)) ^ key);
}

std::string name_problem(const Member& m) {
    if (m.name.empty()) return "empty member name";
    if (m.name.size() > MAX_NAME) return "member name '" + m.name + "' is longer than 12 characters";
    for (char c : m.name) {
        if (c == 0) return "member name contains a zero byte";
        // FFh inverted would be stored as the terminating zero.
        if (m.inverted && uint8_t(c) == 0xFF)
            return "member name '" + m.name + "' has a byte FFh and cannot be stored inverted";
    }
    if (m.method != METHOD_STORED && m.method != METHOD_RLE) return "unknown method";
    return {};
}

std::vector<uint8_t> member_bytes(const Member& m, uint8_t key) {
    const std::string problem = name_problem(m);
    if (!problem.empty()) throw std::invalid_argument(problem);
    std::vector<uint8_t> data = m.method == METHOD_RLE ? rle_encode(m.data) : m.data;
    // Scrambling covers the compressed bytes, so a reader must unscramble before expanding.
    if (m.scrambled) scramble(data, key);
    if (data.size() > 0xFFFFFFFFu || m.data.size() > 0xFFFFFFFFu)
        throw std::invalid_argument("member '" + m.name + "' is too large for a pack");

    PackEntryHeader h{};
    h.method = m.method;
    h.method_check = uint8_t(~m.method);
    h.flags = uint8_t((m.scrambled ? FLAG_SCRAMBLED : 0) | (m.inverted ? FLAG_NAME_INVERTED : 0));
    for (size_t i = 0; i < m.name.size(); ++i) {
        const uint8_t c = uint8_t(m.name[i]);
        // Only the name's own bytes are inverted; the rest of the field stays zero.
        h.name[i] = m.inverted ? uint8_t(~c) : c;
    }
    h.packed_size = uint32_t(data.size());
    h.size = uint32_t(m.data.size());
    h.time = m.dos_time;
    h.date = m.dos_date;
    std::vector<uint8_t> out(HEADER_SIZE, 0);
    pack_header_encode(h, out.data());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> build_pack(const std::vector<Member>& members, uint8_t key) {
    std::vector<uint8_t> out;
    for (const Member& m : members) {
        const std::vector<uint8_t> one = member_bytes(m, key);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::optional<uint64_t> elf_image_end(const std::vector<uint8_t>& f) {
    ElfLayout layout{};
    if (f.size() > 0xFFFFFFFFu || !elf_layout(f.data(), uint32_t(f.size()), layout)) return std::nullopt;
    const uint64_t table_bytes = uint64_t(layout.ph_count) * layout.ph_entry_size;
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (layout.ph_offset > f.size() || table_bytes > f.size() - layout.ph_offset) return std::nullopt;
    return elf_segments_end(layout, f.data() + layout.ph_offset, uint32_t(table_bytes));
}

void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date) {
    std::tm tm{};
    // UTC, so the time zone of the machine does not change the pack.
    gmtime_r(&t, &tm);
    const int year = tm.tm_year + 1900;
    if (year < 1980) {
        dos_time = 0;
        dos_date = uint16_t((1 << 5) | 1);  // 1980-01-01
        return;
    }
    if (year > 2107) {
        dos_time = uint16_t((23 << 11) | (59 << 5) | 29);
        dos_date = uint16_t((127 << 9) | (12 << 5) | 31);
        return;
    }
    // Seconds are halved to fit five bits: 14:30:10 packs 14, 30 and 5 into 73C5h.
    dos_time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    dos_date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace packer
