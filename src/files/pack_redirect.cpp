#include <cstring>

#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/pack_member.h"

PackState pack_state;

namespace {

constexpr uint16_t ERROR_INVALID_FUNCTION = 1;
// The longest name the open looks at; longer ones are no member's.
constexpr uint16_t NAME_LIMIT = 128;

// The handler that calls are passed on to; kept after pack_remove for a hook
// installed later that still chains to this one.
FarPtr chain_to{};

bool installed() { return !pack_state.previous_handler.is_null(); }

// Holds `busy` raised for as long as the handler is at work.
struct BusyGuard {
    BusyGuard() { ++pack_state.busy; }
    ~BusyGuard() { --pack_state.busy; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

bool on_member(uint16_t handle) {
    return pack_state.open_member != nullptr && int16_t(handle) == pack_state.member_handle;
}

void refuse(Regs& r) {
    r.carry = true;
    r.ax = ERROR_INVALID_FUNCTION;
}

void succeed(Regs& r, uint16_t ax) {
    r.carry = false;
    r.ax = ax;
}

// Device control subfunctions that take a handle.
bool handle_ioctl(uint8_t al) {
    switch (al) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x06:
    case 0x07:
    case 0x0A:
    case 0x0C: return true;
    default: return false;
    }
}

// Opens the member named at DS:DX when the open is a plain read-only one
// and no member is open. True when answered.
bool redirect_open(Regs& r) {
    if ((r.al() & 0x0F) != 0 || pack_state.open_member != nullptr || pack_state.pack_path[0] == 0) return false;
    char name[NAME_LIMIT];
    for (uint16_t i = 0;; ++i) {
        if (i == NAME_LIMIT) return false;
        name[i] = char(peekb(r.ds, uint16_t(r.dx + i)));
        if (name[i] == 0) break;
    }
    PackMember* m = pack_open_member(name, pack_state.pack_path);
    if (m == nullptr) return false;
    pack_state.open_member = m;
    pack_state.member_handle = m->source->handle;
    succeed(r, uint16_t(pack_state.member_handle));
    return true;
}

bool redirect_seek(Regs& r) {
    PackMember* m = pack_state.open_member;
    if (r.cx & 0x8000) {
        refuse(r);
        return true;
    }
    const uint32_t offset = (uint32_t(r.cx) << 16) | r.dx;
    uint32_t position;
    switch (r.al()) {
    case 0:
        member_rewind(m);
        position = member_skip(m, offset);
        break;
    case 1: position = member_skip(m, offset); break;
    default: position = member_skip(m, m->size - m->position); break;
    }
    succeed(r, uint16_t(position));
    r.dx = uint16_t(position >> 16);
    return true;
}

// The treatment of one call; true when answered here, false to pass it on.
bool treat(Regs& r) {
    switch (r.ah()) {
    case 0x3D: return redirect_open(r);
    case 0x3E:
        if (!on_member(r.bx)) return false;
        member_close(pack_state.open_member);
        pack_state.open_member = nullptr;
        pack_state.member_handle = -1;
        r.carry = false;
        return true;
    case 0x3F:
        if (!on_member(r.bx)) return false;
        succeed(r, member_read(pack_state.open_member, r.cx, FarPtr{r.ds, r.dx}));
        return true;
    case 0x42:
        if (!on_member(r.bx)) return false;
        return redirect_seek(r);
    case 0x40:
    case 0x45:
    case 0x57:
    case 0x5C:
        if (!on_member(r.bx)) return false;
        refuse(r);
        return true;
    case 0x46:
        if (!on_member(r.bx) && !on_member(r.cx)) return false;
        refuse(r);
        return true;
    case 0x44:
        if (!handle_ioctl(r.al()) || !on_member(r.bx)) return false;
        refuse(r);
        return true;
    default: return false;
    }
}

void terminate_hook() {
    // The program ends: the previous handler goes back first; an open member
    // is left to the system's clean-up.
    const FarPtr previous = pack_state.previous_handler;
    Regs r;
    r.ax = 0x2521;
    r.ds = previous.seg;
    r.dx = previous.off;
    far_call(previous, r);
    pack_state.previous_handler = FarPtr{};
    pack_state.open_member = nullptr;
    pack_state.member_handle = -1;
}

void pack_handler(Regs& r) {
    if (pack_state.busy != 0 || !installed()) {
        far_call(chain_to, r);
        return;
    }
    const FarPtr previous = pack_state.previous_handler;
    bool answered = false;
    {
        BusyGuard guard;
        if (r.interrupt) enable();
        if (r.ah() == 0x4C) {
            terminate_hook();
        } else {
            // The caller's registers stay untouched unless the call is answered.
            Regs answer = r;
            answered = treat(answer);
            if (answered) r = answer;
        }
    }
    disable();
    if (!answered) far_call(previous, r);
}

}  // namespace

void pack_install(const char* path) {
    if (!installed()) {
        pack_state.open_member = nullptr;
        pack_state.member_handle = -1;
        pack_state.previous_handler = sys_swap_vector(0x21, register_code(pack_handler));
        chain_to = pack_state.previous_handler;
    }
    // A path that does not fit is not kept cut short: no member can be opened then.
    const size_t n = strnlen(path, PACK_PATH_SIZE);
    if (n >= PACK_PATH_SIZE) {
        pack_state.pack_path[0] = 0;
        return;
    }
    std::memcpy(pack_state.pack_path, path, n + 1);
    pack_directory_forget();
}

void pack_reset() {
    pack_state = PackState{};
    chain_to = FarPtr{};
    pack_directory_forget();
}

void pack_remove() {
    if (!installed()) return;
    const FarPtr previous = pack_state.previous_handler;
    Regs r;
    r.ax = 0x2521;
    r.ds = previous.seg;
    r.dx = previous.off;
    int86(0x21, r);
    pack_state.previous_handler = FarPtr{};
    if (pack_state.open_member != nullptr) member_close(pack_state.open_member);
    pack_state.open_member = nullptr;
    pack_state.member_handle = -1;
}
