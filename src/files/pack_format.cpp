/*
 * Translates pack entry headers between their 32 stored bytes and a struct, compares member names,
 * and works out from the headers of MZ and ELF programs where their file image ends. For ELF this
 * takes two steps: elf_layout reads the file header, then elf_segments_end takes that layout and
 * the program header table. Nothing here does file access; callers supply the bytes.
 */
#include <cstring>

#include "files/data_pack.h"
#include "machine/little_endian.h"

namespace {

using little_endian::put16;
using little_endian::put32;
constexpr auto le16 = little_endian::get16;
constexpr auto le32 = little_endian::get32;
constexpr auto le64 = little_endian::get64;

// Folds ASCII letters only; bytes from 80h up pass unchanged.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

constexpr uint8_t ELF_CLASS32 = 1;
constexpr uint8_t ELF_CLASS64 = 2;
constexpr uint8_t ELF_LITTLE_ENDIAN = 1;

}  // namespace

PackEntryHeader pack_header_decode(const uint8_t bytes[32]) {
    PackEntryHeader h{};
    h.method = bytes[0];
    h.method_check = bytes[1];
    h.flags = bytes[2];
    std::memcpy(h.name, bytes + 3, sizeof h.name);
    h.packed_size = le32(bytes + 16);
    h.size = le32(bytes + 20);
    h.time = le16(bytes + 24);
    h.date = le16(bytes + 26);
    h.reserved = le32(bytes + 28);
    return h;
}

void pack_header_encode(const PackEntryHeader& h, uint8_t bytes[32]) {
    bytes[0] = h.method;
    bytes[1] = h.method_check;
    bytes[2] = h.flags;
    std::memcpy(bytes + 3, h.name, sizeof h.name);
    put32(bytes + 16, h.packed_size);
    put32(bytes + 20, h.size);
    put16(bytes + 24, h.time);
    put16(bytes + 26, h.date);
    put32(bytes + 28, h.reserved);
}

// The shared closing zero ends the loop. A name that is a prefix of the other fails there, as its
// zero meets a character.
bool pack_name_equal(const char* a, const char* b) {
    for (size_t i = 0;; ++i) {
        const uint8_t x = upper(uint8_t(a[i]));
        const uint8_t y = upper(uint8_t(b[i]));
        if (x != y) return false;
        if (x == 0) return true;
    }
}

int64_t mz_image_end(const uint8_t* bytes, uint32_t n) {
    if (n < 6 || bytes[0] != 'M' || bytes[1] != 'Z') return -1;
    // 3 pages with 100 bytes in the last end at 2 * 512 + 100 = 1124.
    const int64_t last_page = le16(bytes + 2);
    const int64_t pages = le16(bytes + 4);
    // A last-page count of 0 means the last page is full.
    const int64_t end = last_page == 0 ? pages * 512 : (pages - 1) * 512 + last_page;
    // A page count of 0 can go negative: with 100 bytes in the last page it gives -412, reported
    // as -1 like a missing signature.
    return end < 0 ? -1 : end;
}

bool elf_layout(const uint8_t* b, uint32_t n, ElfLayout& out) {
    // 52 bytes is the whole 32-bit header, so the reads of that branch stay in range; the 64-bit
    // branch asks for 64 itself.
    if (n < 52 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') return false;
    if (b[5] != ELF_LITTLE_ENDIAN) return false;
    uint64_t sh_offset;
    uint16_t sh_entry_size, sh_count;
    if (b[4] == ELF_CLASS64) {
        if (n < 64) return false;
        out.is64 = true;
        out.ph_offset = le64(b + 32);
        sh_offset = le64(b + 40);
        out.ph_entry_size = le16(b + 54);
        out.ph_count = le16(b + 56);
        sh_entry_size = le16(b + 58);
        sh_count = le16(b + 60);
    } else if (b[4] == ELF_CLASS32) {
        out.is64 = false;
        out.ph_offset = le32(b + 28);
        sh_offset = le32(b + 32);
        out.ph_entry_size = le16(b + 42);
        out.ph_count = le16(b + 44);
        sh_entry_size = le16(b + 46);
        sh_count = le16(b + 48);
    } else {
        return false;
    }
    // Section counts past the 16-bit field (kept in section 0) do not occur in a program file.
    out.section_table_end = sh_offset == 0 ? 0 : sh_offset + uint64_t(sh_entry_size) * sh_count;
    // The smallest program header entry of each class. Larger entries are accepted, since the
    // table is stepped by the stated size; with no entries the size is not checked.
    const uint32_t min_entry = out.is64 ? 56 : 32;
    if (out.ph_count != 0 && out.ph_entry_size < min_entry) return false;
    return true;
}

uint64_t elf_segments_end(const ElfLayout& layout, const uint8_t* ph, uint32_t n) {
    // Starting from the section table's end makes the result the furthest of that table and the
    // segments.
    uint64_t end = layout.section_table_end;
    for (uint32_t i = 0; i < layout.ph_count; ++i) {
        const uint64_t at = uint64_t(i) * layout.ph_entry_size;
        // Just enough of an entry to cover its file size field: 32 + 8 bytes, or 16 + 4. An entry
        // cut off by `n` ends the walk, and the result then covers only the entries before it.
        const uint32_t need = layout.is64 ? 40 : 20;
        if (at + need > n) break;
        const uint8_t* e = ph + at;
        const uint64_t offset = layout.is64 ? le64(e + 8) : le32(e + 4);
        const uint64_t file_size = layout.is64 ? le64(e + 32) : le32(e + 16);
        if (offset + file_size > end) end = offset + file_size;
    }
    return end;
}
