/*
 * Turns a segment and offset into a linear address and hands the whole block to memory in one
 * call, so a long block runs on past the segment's end instead of wrapping.
 */
#include "bus.h"

namespace {
// Looked up on each call, so no reference outlives a change of machine.
pc98::Memory& mem() { return pc98::Machine::current().memory(); }
}  // namespace

void far_read(uint16_t seg, uint16_t off, void* dst, size_t n) {
    mem().read_block(pc98::linear(seg, off), static_cast<uint8_t*>(dst), n);
}

void far_write(uint16_t seg, uint16_t off, const void* src, size_t n) {
    mem().write_block(pc98::linear(seg, off), static_cast<const uint8_t*>(src), n);
}

void far_fill(uint16_t seg, uint16_t off, uint8_t value, size_t n) {
    mem().fill_block(pc98::linear(seg, off), value, n);
}

void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, size_t n) {
    mem().copy_block(pc98::linear(dst_seg, dst_off), pc98::linear(src_seg, src_off), n);
}
