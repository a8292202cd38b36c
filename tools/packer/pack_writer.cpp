#include "pack_writer.h"

#include <stdexcept>

namespace packer {

namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, uint16_t(v));
    put16(out, at + 2, uint16_t(v >> 16));
}
uint64_t get(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

}  // namespace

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
        i += more;
    }
    return out;
}

void scramble(std::vector<uint8_t>& bytes, uint8_t key) {
    for (uint8_t& b : bytes) b = uint8_t(uint8_t((b << 4) | (b >> 4)) ^ key);
}

std::string name_problem(const Member& m) {
    if (m.name.empty()) return "empty member name";
    if (m.name.size() > MAX_NAME) return "member name '" + m.name + "' is longer than 12 characters";
    for (char c : m.name) {
        if (c == 0) return "member name contains a zero byte";
        // FFh inverted would be stored as the terminating zero.
        if (m.inverted && uint8_t(c) == 0xFF) return "member name '" + m.name + "' has a byte FFh and cannot be stored inverted";
    }
    if (m.method != METHOD_STORED && m.method != METHOD_RLE) return "unknown method";
    return {};
}

std::vector<uint8_t> member_bytes(const Member& m, uint8_t key) {
    const std::string problem = name_problem(m);
    if (!problem.empty()) throw std::invalid_argument(problem);
    std::vector<uint8_t> data = m.method == METHOD_RLE ? rle_encode(m.data) : m.data;
    if (m.scrambled) scramble(data, key);
    if (data.size() > 0xFFFFFFFFu || m.data.size() > 0xFFFFFFFFu)
        throw std::invalid_argument("member '" + m.name + "' is too large for a pack");

    std::vector<uint8_t> out(HEADER_SIZE, 0);
    out[0] = m.method;
    out[1] = uint8_t(~m.method);
    out[2] = uint8_t((m.scrambled ? FLAG_SCRAMBLED : 0) | (m.inverted ? FLAG_NAME_INVERTED : 0));
    for (size_t i = 0; i < m.name.size(); ++i) {
        const uint8_t c = uint8_t(m.name[i]);
        out[3 + i] = m.inverted ? uint8_t(~c) : c;
    }
    put32(out, 16, uint32_t(data.size()));
    put32(out, 20, uint32_t(m.data.size()));
    put16(out, 24, m.dos_time);
    put16(out, 26, m.dos_date);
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
    if (f.size() < 52 || f[0] != 0x7F || f[1] != 'E' || f[2] != 'L' || f[3] != 'F' || f[5] != 1) return std::nullopt;
    const bool is64 = f[4] == 2;
    if (!is64 && f[4] != 1) return std::nullopt;
    if (is64 && f.size() < 64) return std::nullopt;
    const uint64_t phoff = is64 ? get(f, 32, 8) : get(f, 28, 4);
    const uint64_t shoff = is64 ? get(f, 40, 8) : get(f, 32, 4);
    const size_t base = is64 ? 54 : 42;
    const uint64_t phentsize = get(f, base, 2), phnum = get(f, base + 2, 2);
    const uint64_t shentsize = get(f, base + 4, 2), shnum = get(f, base + 6, 2);
    uint64_t end = shoff == 0 ? 0 : shoff + shentsize * shnum;
    for (uint64_t i = 0; i < phnum; ++i) {
        const uint64_t e = phoff + i * phentsize;
        if (e + (is64 ? 40 : 20) > f.size()) return std::nullopt;
        const uint64_t offset = is64 ? get(f, size_t(e) + 8, 8) : get(f, size_t(e) + 4, 4);
        const uint64_t filesz = is64 ? get(f, size_t(e) + 32, 8) : get(f, size_t(e) + 16, 4);
        if (offset + filesz > end) end = offset + filesz;
    }
    return end;
}

void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date) {
    std::tm tm{};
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
    dos_time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    dos_date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace packer
