#include <cstring>
#include <new>

#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/pack_member.h"

namespace {

constexpr uint16_t MZ_HEADER_BYTES = 6;
constexpr uint16_t ELF_HEADER_BYTES = 64;
constexpr uint16_t ELF_ENTRY_BYTES = 56;

bool ends_in_exe(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && pack_name_equal(dot, ".exe");
}

// Where the pack begins in the open file, which is left positioned there; -1
// when it cannot be found.
int64_t pack_start(BufferedFile* f, const char* path) {
    uint8_t head[ELF_HEADER_BYTES];
    if (ends_in_exe(path)) {
        if (bfile_read(f, MZ_HEADER_BYTES, head) < MZ_HEADER_BYTES) return -1;
        const int64_t end = mz_image_end(head, MZ_HEADER_BYTES);
        if (end < 0 || end > 0x7FFFFFFF) return -1;
        return bfile_seek(f, int32_t(end), 0) == 0 ? end : -1;
    }
    const int16_t got = bfile_read(f, ELF_HEADER_BYTES, head);
    ElfLayout elf{};
    if (!elf_layout(head, uint32_t(got), elf)) {
        // Not a program file: a pack of its own.
        return bfile_seek(f, 0, 0) == 0 ? 0 : -1;
    }
    uint64_t end = elf.section_table_end;
    if (elf.ph_count > 0) {
        if (elf.ph_offset > 0x7FFFFFFFu || bfile_seek(f, int32_t(elf.ph_offset), 0) != 0) return -1;
        const uint16_t used = elf.is64 ? ELF_ENTRY_BYTES : 32;
        for (uint16_t i = 0; i < elf.ph_count; ++i) {
            uint8_t entry[ELF_ENTRY_BYTES];
            if (bfile_read(f, int16_t(used), entry) < used) return -1;
            if (elf.ph_entry_size > used && bfile_skip(f, uint32_t(elf.ph_entry_size - used)) != 0) return -1;
            ElfLayout one = elf;
            one.ph_count = 1;
            one.section_table_end = end;
            end = elf_segments_end(one, entry, used);
        }
    }
    if (end > 0x7FFFFFFFu) return -1;
    return bfile_seek(f, int32_t(end), 0) == 0 ? int64_t(end) : -1;
}

// The member's name as stored, within its 13 bytes, inverted back if it was.
void stored_name(const PackEntryHeader& h, char out[PACK_NAME_SIZE + 1]) {
    for (uint16_t i = 0; i < PACK_NAME_SIZE; ++i) {
        const uint8_t c = h.name[i];
        if (c == 0) {
            out[i] = 0;
            return;
        }
        out[i] = char((h.flags & PACK_NAME_INVERTED) ? uint8_t(~c) : c);
    }
    out[PACK_NAME_SIZE] = 0;
}

PackMember* find_member(BufferedFile* f, const char* name, const char* path, uint16_t record) {
    const int32_t file_size = sys_handle_size(f->handle);
    if (file_size < 0) return nullptr;
    const int64_t start = pack_start(f, path);
    if (start < 0 || start > file_size) return nullptr;

    uint64_t data_offset = uint64_t(start);
    for (;;) {
        uint8_t raw[PACK_HEADER_SIZE];
        if (bfile_read(f, int16_t(PACK_HEADER_SIZE), raw) < int16_t(PACK_HEADER_SIZE)) return nullptr;
        data_offset += PACK_HEADER_SIZE;
        const PackEntryHeader h = pack_header_decode(raw);
        if ((h.method ^ h.method_check) != 0xFF) return nullptr;  // damaged: the walk stops
        // Data reaching past the end of the file: nothing behind it can be trusted.
        if (data_offset + h.packed_size > uint64_t(file_size)) return nullptr;
        char member_name[PACK_NAME_SIZE + 1];
        stored_name(h, member_name);
        if (pack_name_equal(member_name, name)) {
            if (h.method != PACK_STORED && h.method != PACK_RLE) return nullptr;
            // cppcheck-suppress legacyUninitvar ; placement new in the record block, not a read
            auto* m = new (far_ram(record, 0)) PackMember{};
            m->source = f;
            m->read_source = (h.flags & PACK_SCRAMBLED) ? read_descrambled : read_stored;
            m->key = pack_state.pack_key;
            m->read_byte = h.method == PACK_STORED ? m->read_source : read_rle;
            m->run_count = 0;
            m->run_byte = 0xFFFF;
            m->packed_size = h.packed_size;
            m->size = h.size;
            m->packed_read = 0;
            m->position = 0;
            m->data_offset = uint32_t(data_offset);
            return m;
        }
        data_offset += h.packed_size;
        if (bfile_skip(f, h.packed_size) != 0) return nullptr;
    }
}

}  // namespace

PackMember* pack_open_member(const char* name, const char* path) {
    const uint16_t record = mem_alloc(uint16_t(sizeof(PackMember)));
    if (record == 0) return nullptr;
    BufferedFile* f = bfile_open(path);
    if (f == nullptr) {
        mem_free(record);
        return nullptr;
    }
    PackMember* m = find_member(f, name, path, record);
    if (m == nullptr) {
        bfile_close(f);
        mem_free(record);
    }
    return m;
}
