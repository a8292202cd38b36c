#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "machine/far_ptr.h"
#include "machine/regs.h"

namespace pc98 {

class Machine;

// An expanded memory manager (INT 67h) over `kb` kilobytes of host memory,
// in logical pages of 16 KB. The INT 67h vector points into a segment that
// holds the device name "EMMXXXX0" at offset 10, which is how programs find
// the manager. Status comes back in AH (0 = success).
//
// Functions: 40h status, 41h page frame segment, 42h page counts, 43h
// allocate, 45h release, 46h version, 4Bh handle count, 4Ch pages of a
// handle, 5700h move memory region (the 18-byte record at DS:SI; the
// conventional side goes through the address space, so plane windows
// work), 70h the PC-9800 extension calls (accepted, nothing to do).
class EmsManager {
public:
    static constexpr uint16_t kSegment = 0x00C0;
    static constexpr FarPtr kEntry{kSegment, 0x0000};
    static constexpr uint16_t kPageFrame = 0xC000;
    static constexpr uint32_t kPageSize = 16384;

    enum Status : uint8_t {
        kOk = 0x00,
        kInvalidHandle = 0x83,
        kUndefinedFunction = 0x84,
        kNoHandles = 0x85,
        kTooManyPages = 0x87,
        kNotEnoughPages = 0x88,
        kZeroPages = 0x89,
        kOverlap = 0x92,
        kRegionTooLong = 0x93,
        kBadMemoryType = 0x98,
        kOffsetOutOfRange = 0x95,
        kLengthTooLong = 0x96,
        kBeyondConventional = 0xA2,
    };

    // Installs itself on the machine: the device name and the INT 67h vector.
    EmsManager(Machine& machine, uint32_t kb);

    void int67(Regs& r);

    uint16_t total_pages() const { return total_pages_; }
    uint16_t free_pages() const;
    // The bytes of a handle, for tests and tools; null when the handle is not open.
    const std::vector<uint8_t>* handle_memory(uint16_t handle) const;

private:
    uint8_t move(uint16_t seg, uint16_t off);

    Machine& machine_;
    uint16_t total_pages_;
    std::map<uint16_t, std::vector<uint8_t>> handles_;  // handle -> pages * 16 KB
    std::vector<uint8_t> move_buffer_;
};

}  // namespace pc98
