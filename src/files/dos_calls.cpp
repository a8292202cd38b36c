/*
 * Wraps the DOS services of INT 21h as functions: each loads a register set, raises the interrupt
 * and turns the carry flag and AX into a result, with errors mostly as negative DOS codes. DOS can
 * reach only conventional memory, so paths and host data pass through one transfer area in the
 * program segment prefix. That area is shared, and its contents count only until the next call
 * that uses it. Callers with a FarPtr skip it and hand DOS their own address.
 */
#include "dos_calls.h"

#include <algorithm>
#include <cstring>

#include "files/dos_transfer.h"
#include "files/heap.h"
#include "files/result_codes.h"

namespace {

// The result is 32 bits wide because AX can hold a count above 32767: 40000 bytes moved stay
// 40000, while carry with AX = 5 gives -5.
int32_t dos_result(const Regs& r) { return r.carry ? -int32_t(r.ax) : int32_t(r.ax); }

int32_t handle_move(uint8_t ah, int16_t handle, FarPtr buffer, uint16_t count) {
    Regs r;
    r.set_ah(ah);
    r.bx = uint16_t(handle);
    r.cx = count;
    r.ds = buffer.seg;
    r.dx = buffer.off;
    int86(0x21, r);
    return dos_result(r);
}

}  // namespace

FarPtr transfer_area() { return FarPtr{sys_psp_segment(), TRANSFER_OFFSET}; }

bool transfer_put_path(const char* path, FarPtr& where) {
    // The longest path taken is TRANSFER_SIZE - 1 characters, which leaves room for the closing
    // zero. A longer one is refused, not cut, since a cut path could name another file.
    const size_t n = strnlen(path, TRANSFER_SIZE);
    if (n >= TRANSFER_SIZE) return false;
    where = transfer_area();
    far_write(where.seg, where.off, path, n + 1);
    return true;
}

namespace {
uint16_t psp_segment = 0;  // 0: not asked yet (DOS never puts a prefix there)
}  // namespace

uint16_t sys_psp_segment() {
    // The segment is asked for once and then remembered, because each use of the transfer area
    // needs it. After a change of machine or program, sys_psp_forget must run, or the old segment
    // would still be used.
    if (psp_segment != 0) return psp_segment;
    Regs r;
    r.ax = 0x6200;
    int86(0x21, r);
    psp_segment = r.bx;
    return psp_segment;
}

void sys_psp_forget() { psp_segment = 0; }

int16_t sys_open_read(const char* path) {
    FarPtr name;
    if (!transfer_put_path(path, name)) return ERR_FILE_MISSING;
    Regs r;
    r.ax = uint16_t(0x3D00 | READ_MODE);
    r.ds = name.seg;
    r.dx = name.off;
    int86(0x21, r);
    // Every refusal becomes ERR_FILE_MISSING, whatever code DOS gave.
    return r.carry ? ERR_FILE_MISSING : int16_t(r.ax);
}

// For the calls that take a path at DS:DX and a value in CX. `status` may be null; the sign of the
// result then tells success from failure.
int32_t sys_call(uint16_t ax, const char* path, uint16_t cx, int16_t* status) {
    FarPtr name;
    if (!transfer_put_path(path, name)) {
        // DOS's own answer for a path it cannot take: 3, path not found.
        if (status) *status = -1;
        return -3;
    }
    Regs r;
    r.ax = ax;
    r.cx = cx;
    r.ds = name.seg;
    r.dx = name.off;
    int86(0x21, r);
    if (status) *status = r.carry ? -1 : 0;
    return dos_result(r);
}

int32_t sys_handle_size(int16_t handle) {
    // DOS has no direct call for the size, so the position is noted (method 1), the end sought
    // (method 2) and the old position restored (method 0). Only after the last step is the size
    // returned, so a caller that gets one can go on reading where it was.
    const int64_t here = sys_seek(handle, 0, 1);
    if (here < 0) return int32_t(here);
    const int64_t end = sys_seek(handle, 0, 2);
    if (end < 0) return int32_t(end);
    const int64_t back = sys_seek(handle, int32_t(here), 0);
    if (back < 0) return int32_t(back);
    return int32_t(end);
}

int16_t sys_free(uint16_t segment) {
    Regs r;
    r.ax = 0x4900;
    r.es = segment;
    int86(0x21, r);
    return r.carry ? int16_t(-int16_t(r.ax)) : int16_t(0);
}

FarPtr sys_swap_vector(uint8_t n, FarPtr handler) {
    Regs r;
    r.ax = uint16_t(0x3500 | n);
    int86(0x21, r);
    // 35h returns the vector in ES:BX; it must be saved before the registers are cleared for 25h,
    // which takes the new one in DS:DX.
    const FarPtr previous{r.es, r.bx};
    r = Regs{};
    r.ax = uint16_t(0x2500 | n);
    r.ds = handler.seg;
    r.dx = handler.off;
    int86(0x21, r);
    return previous;
}

int32_t sys_read(int16_t handle, FarPtr dst, uint16_t count) { return handle_move(0x3F, handle, dst, count); }

int32_t sys_write(int16_t handle, FarPtr src, uint16_t count) { return handle_move(0x40, handle, src, count); }

int32_t sys_read(int16_t handle, void* dst, uint16_t count) {
    // Host memory is reached through the transfer area, one piece at a time.
    auto* d = static_cast<uint8_t*>(dst);
    const FarPtr area = transfer_area();
    uint32_t done = 0;
    while (done < count) {
        const uint16_t piece = uint16_t(std::min<uint32_t>(TRANSFER_SIZE, count - done));
        const int32_t got = handle_move(0x3F, handle, area, piece);
        // An error after some pieces gives the bytes already delivered; the code itself is
        // returned only when nothing was read.
        if (got < 0) return done > 0 ? int32_t(done) : got;
        far_read(area.seg, area.off, d + done, size_t(got));
        done += uint32_t(got);
        // A short piece means the end of the file, or a device with no more to give for now, so no
        // further call is made.
        if (got < piece) break;
    }
    return int32_t(done);
}

void sys_error_line(std::initializer_list<const char*> parts) {
    constexpr int16_t STANDARD_ERROR = 2;
    // Each part goes out in a call of its own, so the line needs no buffer to be joined in.
    for (const char* part : parts) sys_write(STANDARD_ERROR, part, uint16_t(std::strlen(part)));
    sys_write(STANDARD_ERROR, "\r\n", 2);
}

int32_t sys_write(int16_t handle, const void* src, uint16_t count) {
    const auto* s = static_cast<const uint8_t*>(src);
    const FarPtr area = transfer_area();
    uint32_t done = 0;
    while (done < count) {
        const uint16_t piece = uint16_t(std::min<uint32_t>(TRANSFER_SIZE, count - done));
        // The piece is copied in before the call, the reverse of sys_read's order. A count of 0
        // makes no DOS call here, unlike the FarPtr overload, which passes it on.
        far_write(area.seg, area.off, s + done, piece);
        const int32_t put = handle_move(0x40, handle, area, piece);
        if (put < 0) return done > 0 ? int32_t(done) : put;
        done += uint32_t(put);
        if (put < piece) break;
    }
    return int32_t(done);
}

int64_t sys_seek(int16_t handle, int32_t offset, uint8_t method) {
    Regs r;
    r.ax = uint16_t(0x4200 | method);
    r.bx = uint16_t(handle);
    // The offset travels in CX:DX: 12345h goes as CX = 1 and DX = 2345h, and -1 as FFFFh in both.
    // The new position comes back in DX:AX.
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(uint32_t(offset));
    int86(0x21, r);
    if (r.carry) return -int64_t(r.ax);
    // The 64-bit result keeps positions of 80000000h and above positive, apart from the negative
    // error codes.
    return int64_t((uint32_t(r.dx) << 16) | r.ax);
}

int16_t sys_close(int16_t handle) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = uint16_t(handle);
    int86(0x21, r);
    return r.carry ? int16_t(-int16_t(r.ax)) : int16_t(0);
}

// 5Bh fails where 3Ch would empty an existing file.
int32_t sys_create_new(const char* path) { return sys_call(0x5B00, path, ARCHIVE_ATTRIBUTE); }

int16_t sys_delete(const char* path) {
    int16_t status = 0;
    const int32_t v = sys_call(0x4100, path, 0, &status);
    return status < 0 ? int16_t(v) : int16_t(0);
}

int16_t sys_rename(const char* from, const char* to) {
    // 56h takes the old name at DS:DX and the new one at ES:DI: the old one
    // goes to the transfer area, the new one to a work area of the heap.
    FarPtr old_name;
    // Both names must be in place at the moment of the call, so they cannot share the transfer
    // area. A name that is too long gives -3, the answer sys_call gives too.
    if (!transfer_put_path(from, old_name)) return -3;
    const size_t nt = strnlen(to, TRANSFER_SIZE);
    if (nt >= TRANSFER_SIZE) return -3;
    const int32_t area = temp_alloc(TRANSFER_SIZE);
    if (area < 0) return -8;  // DOS's code for insufficient memory
    const uint16_t new_seg = uint16_t(area);
    far_write(new_seg, 0, to, nt + 1);
    Regs r;
    r.ax = 0x5600;
    r.ds = old_name.seg;
    r.dx = old_name.off;
    r.es = new_seg;
    r.di = 0;
    int86(0x21, r);
    // The work area is freed whether or not DOS agreed; the outcome is still in `r`, which the
    // freeing does not touch.
    temp_free(new_seg);
    return r.carry ? int16_t(-int16_t(r.ax)) : int16_t(0);
}

void flush_key_buffer() {
    Regs r;
    // 0Ch empties the keyboard buffer and then runs the input function named in AL; 0 names none,
    // so the call does not wait for a key.
    r.ax = 0x0C00;
    int86(0x21, r);
}

void break_ignore() {
    // A handler that returns at once: Ctrl-C and STOP are swallowed.
    const FarPtr far_return = register_code([](Regs&) {});
    Regs r;
    // 25h with AL = 23h sets the vector DOS calls on Ctrl-C. The previous one is not saved, and
    // each call registers another handler.
    r.ax = 0x2523;
    r.ds = far_return.seg;
    r.dx = far_return.off;
    int86(0x21, r);
}
