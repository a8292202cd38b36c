/*
 * Serves expanded memory calls over INT 67h, backing each open handle with a zero-filled host
 * vector. The constructor plants the device name and the vector in the machine; int67 then
 * dispatches on AH and writes the status back there last. Allocation and release edit the handle
 * map, from which free_pages derives its count, so there is no separate counter to keep in step.
 * Region moves check both sides against that map or the address space before copying.
 */
#include "ems_manager.h"

#include <algorithm>

#include "machine/machine.h"

namespace pc98 {

namespace {
constexpr char kDeviceName[] = "EMMXXXX0";
constexpr uint16_t kMaxHandles = 255;
constexpr uint32_t kMaxRegion = 1u << 20;
}  // namespace

// The page count rounds down and is capped to fit 16 bits: 100 KB gives 6 pages and leaves 4 KB
// unused.
EmsManager::EmsManager(Machine& machine, uint32_t kb)
    : machine_(machine), total_pages_(uint16_t(std::min<uint32_t>(kb / (kPageSize / 1024), 0xFFFF))) {
    for (int i = 0; i < 8; ++i) machine.memory().write8(kSegment, uint16_t(10 + i), uint8_t(kDeviceName[i]));
    // The handler captures this object, so it must stay at one address while the machine can still
    // call it.
    machine.register_code_at(kEntry, [this](Regs& r) { int67(r); });
    machine.set_vector(0x67, kEntry);
}

uint16_t EmsManager::free_pages() const {
    uint32_t used = 0;
    for (const auto& [h, mem] : handles_) used += uint32_t(mem.size() / kPageSize);
    // Cannot wrap below zero, because 43h refuses a request larger than what is free.
    return uint16_t(total_pages_ - used);
}

const std::vector<uint8_t>* EmsManager::handle_memory(uint16_t handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : &it->second;
}

void EmsManager::int67(Regs& r) {
    uint8_t status = kOk;
    switch (r.ah()) {
    case 0x40: break;
    case 0x41: r.bx = kPageFrame; break;
    case 0x42:
        r.bx = free_pages();
        r.dx = total_pages_;
        break;
    case 0x43: {
        const uint16_t pages = r.bx;
        if (pages == 0)
            status = kZeroPages;
        else if (pages > total_pages_)
            status = kTooManyPages;
        else if (pages > free_pages())
            status = kNotEnoughPages;
        else {
            // The lowest unused number is taken, so with 1 and 3 open the next handle is 2.
            uint16_t h = 1;  // handle 0 belongs to the system
            while (h <= kMaxHandles && handles_.count(h)) ++h;
            if (h > kMaxHandles) {
                status = kNoHandles;
                break;
            }
            handles_[h].assign(size_t(pages) * kPageSize, 0);
            r.dx = h;
        }
        break;
    }
    case 0x45:
        if (!handles_.erase(r.dx)) status = kInvalidHandle;
        break;
    case 0x46:
        r.set_al(0x40);  // version 4.0
        break;
    case 0x4B: r.bx = uint16_t(handles_.size()); break;
    case 0x4C: {
        auto it = handles_.find(r.dx);
        if (it == handles_.end())
            status = kInvalidHandle;
        else
            r.bx = uint16_t(it->second.size() / kPageSize);
        break;
    }
    case 0x57:
        if (r.al() == 0x00)
            status = move(r.ds, r.si);
        else
            status = kUndefinedFunction;
        break;
    case 0x70: break;
    default: status = kUndefinedFunction; break;
    }
    r.set_ah(status);
}

// Function 5700h. The record: length (4), then source and destination, each
// type (1: 0 conventional, 1 expanded), handle (2), offset (2), segment or
// logical page (2).
uint8_t EmsManager::move(uint16_t seg, uint16_t off) {
    Memory& m = machine_.memory();
    const uint32_t rec = linear(seg, off);
    auto byte = [&](uint32_t i) { return m.read8((rec + i) & (Memory::kSize - 1)); };
    auto word = [&](uint32_t i) { return uint16_t(byte(i) | (byte(i + 1) << 8)); };
    const uint32_t length = uint32_t(word(0)) | (uint32_t(word(2)) << 16);
    if (length > kMaxRegion) return kLengthTooLong;

    struct Side {
        uint8_t type;
        uint16_t handle, offset, segment;
        std::vector<uint8_t>* mem = nullptr;
        uint32_t start = 0;
    };
    Side sides[2] = {{byte(4), word(5), word(7), word(9)}, {byte(11), word(12), word(14), word(16)}};
    // Both sides pass every check before a byte moves, so an error leaves memory untouched; the
    // source's error wins if both are bad.
    for (Side& s : sides) {
        if (s.type == 0) {
            s.start = (uint32_t(s.segment) << 4) + s.offset;
            // The end may touch 1 MB but not pass it: FFFF:0010 is 0x100000, so only length 0 fits
            // there.
            if (s.start + length > kMaxRegion) return kBeyondConventional;
        } else if (s.type == 1) {
            auto it = handles_.find(s.handle);
            if (it == handles_.end()) return kInvalidHandle;
            if (s.offset >= kPageSize) return kOffsetOutOfRange;
            s.mem = &it->second;
            // Page 2 at offset 0x100 starts at 2 * 16384 + 256 = 33024, and the region may run on
            // into the handle's later pages.
            s.start = uint32_t(s.segment) * kPageSize + s.offset;
            if (uint64_t(s.start) + length > s.mem->size()) return kRegionTooLong;
        } else {
            return kBadMemoryType;
        }
    }
    const Side& src = sides[0];
    const Side& dst = sides[1];
    move_buffer_.resize(length);
    if (src.mem)
        std::copy_n(src.mem->begin() + src.start, length, move_buffer_.begin());
    else
        m.read_block(src.start, move_buffer_.data(), length);
    if (dst.mem)
        std::copy_n(move_buffer_.begin(), length, dst.mem->begin() + dst.start);
    else
        m.write_block(dst.start, move_buffer_.data(), length);

    // Overlapping regions are moved as if through a buffer and reported.
    const bool same_space = src.type == dst.type && (src.type == 0 || src.handle == dst.handle);
    // With length 0x100, starts 0x1000 and 0x1080 overlap, while 0x1000 and 0x1100 only touch. The
    // copy is already complete, so kOverlap reports a finished move.
    const bool overlap = same_space && length > 0 && src.start < dst.start + length && dst.start < src.start + length;
    return overlap ? kOverlap : kOk;
}

}  // namespace pc98
