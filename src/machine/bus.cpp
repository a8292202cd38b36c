#include "bus.h"

namespace {
pc98::Memory& mem() { return pc98::Machine::current().memory(); }
}  // namespace

void far_read(uint16_t seg, uint16_t off, void* dst, size_t n) {
    auto* d = static_cast<uint8_t*>(dst);
    const uint32_t base = pc98::linear(seg, off);
    for (size_t i = 0; i < n; ++i) d[i] = mem().read8((base + uint32_t(i)) & 0xFFFFF);
}

void far_write(uint16_t seg, uint16_t off, const void* src, size_t n) {
    const auto* s = static_cast<const uint8_t*>(src);
    const uint32_t base = pc98::linear(seg, off);
    for (size_t i = 0; i < n; ++i) mem().write8((base + uint32_t(i)) & 0xFFFFF, s[i]);
}

void far_fill(uint16_t seg, uint16_t off, uint8_t value, size_t n) {
    const uint32_t base = pc98::linear(seg, off);
    for (size_t i = 0; i < n; ++i) mem().write8((base + uint32_t(i)) & 0xFFFFF, value);
}

void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, size_t n) {
    const uint32_t d = pc98::linear(dst_seg, dst_off);
    const uint32_t s = pc98::linear(src_seg, src_off);
    for (size_t i = 0; i < n; ++i) mem().write8((d + uint32_t(i)) & 0xFFFFF, mem().read8((s + uint32_t(i)) & 0xFFFFF));
}
