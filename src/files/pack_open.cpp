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

// Where a walk of the headers stood just after it read one: its buffer held
// `got` bytes of the file from `read_at` on, the next to take at `next`, and
// the file stood at read_at + got.
struct WalkPlace {
    uint32_t read_at;
    uint16_t got;
    uint16_t next;
};

WalkPlace place_after(const BufferedFile* f, uint64_t data_offset) {
    return WalkPlace{uint32_t(data_offset - f->next), uint16_t(f->next + f->available), f->next};
}

// The headers of one pack file in the order the walk meets them, each with
// the place the walk stood after reading it, filled in by every walk (so
// far as it went), and where the walk ends for a name no header has. Only
// a few members more than the game's pack fit; a longer pack is walked.
constexpr uint16_t DIRECTORY_ENTRIES = 96;
constexpr uint16_t DIRECTORY_BUFFER_BYTES = 4096;

struct DirectoryEntry {
    uint8_t raw[PACK_HEADER_SIZE];
    char name[PACK_NAME_SIZE + 1];
    bool stops;  // damaged, or its data runs past the end: the walk stops here
    uint32_t data_offset;
    WalkPlace place;
};

struct Directory {
    char path[PACK_PATH_SIZE];
    int32_t file_size;
    uint16_t capacity;
    uint16_t count;          // headers known, from the first on
    bool ends_short;         // the walk met the end of the file at a header cut short
    uint16_t end_available;  // the buffer as that walk left it
    uint16_t end_next;
    uint8_t end_bytes[DIRECTORY_BUFFER_BYTES];
    DirectoryEntry entries[DIRECTORY_ENTRIES];
};

Directory directory;

// Knows nothing: the entries and the end's buffer are read only under
// count and ends_short, so they are not cleared (nor their pages touched).
void directory_clear() {
    directory.path[0] = 0;
    directory.count = 0;
    directory.ends_short = false;
}

bool directory_for(const char* path, int32_t file_size, uint16_t capacity) {
    return directory.path[0] != 0 && directory.file_size == file_size && directory.capacity == capacity &&
           std::strcmp(directory.path, path) == 0;
}

// A walk starts over: the directory is for this file from here on.
void directory_start(const char* path, int32_t file_size, uint16_t capacity) {
    if (directory_for(path, file_size, capacity)) return;
    const size_t n = strnlen(path, PACK_PATH_SIZE);
    directory_clear();
    if (n >= PACK_PATH_SIZE || capacity > DIRECTORY_BUFFER_BYTES) return;
    std::memcpy(directory.path, path, n + 1);
    directory.file_size = file_size;
    directory.capacity = capacity;
}

// A header the walk read; one that is not what the directory held there
// drops everything the directory knew from it on.
void directory_note(uint16_t index, const uint8_t* raw, const PackEntryHeader& h, bool stops, uint64_t data_offset,
                    const BufferedFile* f) {
    if (directory.path[0] == 0 || index >= DIRECTORY_ENTRIES || index > directory.count) return;
    DirectoryEntry& e = directory.entries[index];
    const WalkPlace place = place_after(f, data_offset);
    if (index < directory.count &&
        (std::memcmp(e.raw, raw, PACK_HEADER_SIZE) != 0 || e.data_offset != data_offset ||
         e.place.read_at != place.read_at || e.place.got != place.got || e.place.next != place.next)) {
        directory.count = index;
        directory.ends_short = false;
    }
    std::memcpy(e.raw, raw, PACK_HEADER_SIZE);
    stored_name(h, e.name);
    e.stops = stops;
    e.data_offset = uint32_t(data_offset);
    e.place = place;
    if (index == directory.count) ++directory.count;
}

void directory_end(uint16_t index, BufferedFile* f) {
    if (directory.path[0] == 0 || index != directory.count) return;
    directory.ends_short = true;
    directory.end_available = f->available;
    directory.end_next = f->next;
    std::memcpy(directory.end_bytes, f->data(), f->capacity);
}

PackMember* make_member(BufferedFile* f, const PackEntryHeader& h, uint64_t data_offset, uint16_t record) {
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

bool member_method(const PackEntryHeader& h) { return h.method == PACK_STORED || h.method == PACK_RLE; }

// The walk from the pack's start, header by header, to the member's name
// or the end; each header it reads goes into the directory.
PackMember* walk_to_member(BufferedFile* f, const char* name, const char* path, uint16_t record, int32_t file_size) {
    const int64_t start = pack_start(f, path);
    if (start < 0 || start > file_size) return nullptr;
    directory_start(path, file_size, f->capacity);

    uint64_t data_offset = uint64_t(start);
    for (uint16_t index = 0;; ++index) {
        uint8_t raw[PACK_HEADER_SIZE];
        if (bfile_read(f, int16_t(PACK_HEADER_SIZE), raw) < int16_t(PACK_HEADER_SIZE)) {
            directory_end(index, f);
            return nullptr;
        }
        data_offset += PACK_HEADER_SIZE;
        const PackEntryHeader h = pack_header_decode(raw);
        // Damaged, or data reaching past the end of the file: nothing behind it can be trusted.
        const bool stops = (h.method ^ h.method_check) != 0xFF || data_offset + h.packed_size > uint64_t(file_size);
        directory_note(index, raw, h, stops, data_offset, f);
        if (stops) return nullptr;
        char member_name[PACK_NAME_SIZE + 1];
        stored_name(h, member_name);
        if (pack_name_equal(member_name, name))
            return member_method(h) ? make_member(f, h, data_offset, record) : nullptr;
        data_offset += h.packed_size;
        if (bfile_skip(f, h.packed_size) != 0) return nullptr;
    }
}

enum class Lookup { Answered, Unknown, Stale };

// Makes the walk's read after header e again: Stale when the file no longer
// holds that header there, Unknown when the header began before that read.
Lookup read_again(BufferedFile* f, const DirectoryEntry& e) {
    if (e.place.next < PACK_HEADER_SIZE) return Lookup::Unknown;
    if (bfile_fill_at(f, e.place.read_at) != e.place.got ||
        std::memcmp(f->data() + e.place.next - PACK_HEADER_SIZE, e.raw, PACK_HEADER_SIZE) != 0)
        return Lookup::Stale;
    return Lookup::Answered;
}

// The buffer as the walk's read after header e left it; Unknown also when
// that read did not fill the whole buffer (what lay behind its bytes is not
// known).
Lookup fill_as_after(BufferedFile* f, const DirectoryEntry& e) {
    if (e.place.got != f->capacity) return Lookup::Unknown;
    const Lookup read = read_again(f, e);
    if (read != Lookup::Answered) return read;
    f->next = e.place.next;
    f->available = uint16_t(e.place.got - e.place.next);
    return Lookup::Answered;
}

// The walk's end for `name` from the directory: the buffer filled as the
// walk's last read filled it and the file where that read left it.
// Unknown when the directory cannot tell (the walk must go on past what it
// knows), Stale when the file no longer holds the header the directory does.
Lookup directory_answer(BufferedFile* f, const char* name, uint16_t record, int32_t file_size, const char* path,
                        PackMember*& answer) {
    if (!directory_for(path, file_size, f->capacity)) return Lookup::Unknown;
    answer = nullptr;
    for (uint16_t i = 0; i < directory.count; ++i) {
        const DirectoryEntry& e = directory.entries[i];
        if (!e.stops && !pack_name_equal(e.name, name)) continue;
        // The walk stops just after this header.
        const Lookup filled = fill_as_after(f, e);
        if (filled != Lookup::Answered) return filled;
        const PackEntryHeader h = pack_header_decode(e.raw);
        if (!e.stops && member_method(h)) answer = make_member(f, h, e.data_offset, record);
        return Lookup::Answered;
    }
    if (!directory.ends_short) return Lookup::Unknown;
    // No header has the name: the file is closed after the walk, so only the
    // buffer counts, as the walk to the end left it. The last header is read
    // again to see that the file still holds it.
    if (directory.count > 0) {
        const Lookup read = read_again(f, directory.entries[directory.count - 1]);
        if (read != Lookup::Answered) return read;
    }
    std::memcpy(f->data(), directory.end_bytes, f->capacity);
    f->available = directory.end_available;
    f->next = directory.end_next;
    return Lookup::Answered;
}

PackMember* find_member(BufferedFile* f, const char* name, const char* path, uint16_t record, bool by_directory) {
    const int32_t file_size = sys_handle_size(f->handle);
    if (file_size < 0) return nullptr;
    if (by_directory) {
        PackMember* answer = nullptr;
        const Lookup lookup = directory_answer(f, name, record, file_size, path, answer);
        if (lookup == Lookup::Answered) return answer;
        // The walk makes the directory again from the file as it is now.
        if (lookup == Lookup::Stale) directory_clear();
    }
    return walk_to_member(f, name, path, record, file_size);
}

PackMember* open_member(const char* name, const char* pack_path, bool by_directory) {
    const uint16_t record = mem_alloc(uint16_t(sizeof(PackMember)));
    if (record == 0) return nullptr;
    BufferedFile* f = bfile_open(pack_path);
    if (f == nullptr) {
        mem_free(record);
        return nullptr;
    }
    PackMember* m = find_member(f, name, pack_path, record, by_directory);
    if (m == nullptr) {
        bfile_close(f);
        mem_free(record);
    }
    return m;
}

}  // namespace

void pack_directory_forget() { directory_clear(); }

PackMember* pack_open_member(const char* name, const char* pack_path) { return open_member(name, pack_path, true); }

PackMember* pack_open_member_walked(const char* name, const char* pack_path) {
    return open_member(name, pack_path, false);
}
