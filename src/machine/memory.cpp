/*
 * Compares a text row with the copy kept from the last call and counts up on a difference; a
 * change undone between calls goes unnoticed.
 */
#include "memory.h"

#include <cstring>

namespace pc98 {

uint32_t Memory::text_row_version(int row) const {
    const uint32_t at = uint32_t(row) * kTextRowBytes;
    auto& seen = text_seen_[size_t(row)];
    const uint8_t* codes = ram(kTextCodes + at);
    const uint8_t* attrs = ram(kTextAttributes + at);
    // The copy starts zeroed, so a row never written keeps version 0.
    if (std::memcmp(seen.data(), codes, kTextRowBytes) != 0 ||
        std::memcmp(seen.data() + kTextRowBytes, attrs, kTextRowBytes) != 0) {
        std::memcpy(seen.data(), codes, kTextRowBytes);
        std::memcpy(seen.data() + kTextRowBytes, attrs, kTextRowBytes);
        ++text_versions_[size_t(row)];
    }
    return text_versions_[size_t(row)];
}

}  // namespace pc98
