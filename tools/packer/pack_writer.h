#pragma once
// Writing data packs: members as a 32-byte header and their data, in the
// order given. The exact inverse of the program's pack reader.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "files/data_pack.h"

namespace packer {

// The reader's own format constants.
constexpr uint8_t METHOD_STORED = PACK_STORED;
constexpr uint8_t METHOD_RLE = PACK_RLE;
constexpr uint8_t FLAG_SCRAMBLED = PACK_SCRAMBLED;
constexpr uint8_t FLAG_NAME_INVERTED = PACK_NAME_INVERTED;
constexpr uint8_t DEFAULT_KEY = PACK_DEFAULT_KEY;  // the program's descrambler key
constexpr size_t HEADER_SIZE = PACK_HEADER_SIZE;
constexpr size_t MAX_NAME = PACK_NAME_SIZE - 1;

struct Member {
    std::string name;  // 8.3 file name, at most 12 bytes
    uint8_t method = METHOD_STORED;
    bool scrambled = false;
    bool inverted = false;
    uint16_t dos_time = 0;
    uint16_t dos_date = 0;
    std::vector<uint8_t> data;  // the member as it reads back
};

// Run-length coding: two equal bytes in a row are followed by the number of
// further copies (0-255); after a run the byte stays the last byte, so one
// more equal byte is followed by a count as well.
std::vector<uint8_t> rle_encode(const std::vector<uint8_t>& in);
// Each byte's 4-bit halves exchanged, then XOR key.
void scramble(std::vector<uint8_t>& bytes, uint8_t key);

// Empty when the name can be stored, else why not.
std::string name_problem(const Member& m);
// Header and data of one member. The name must pass name_problem.
std::vector<uint8_t> member_bytes(const Member& m, uint8_t key);
std::vector<uint8_t> build_pack(const std::vector<Member>& members, uint8_t key);

// End of an ELF file's image by the reader's own rule: the end of its
// section header table, or of its last segment if that is later. Empty when
// the bytes are no little-endian ELF file or its program headers are cut off.
std::optional<uint64_t> elf_image_end(const std::vector<uint8_t>& file);

// A host time as DOS time and date (UTC; clamped to 1980-2107).
void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date);

}  // namespace packer
