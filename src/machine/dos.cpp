/*
 * Lays out the DOS structures in guest memory and serves the program's software interrupts. The
 * constructor registers a host routine at each entry point, aims the vectors there and then builds
 * the structures. After that int21 dispatches on AH: console and key calls are handled here, file
 * and memory calls go to their own methods. Results return in the registers, with carry set for a
 * failure, while the end of the program is a thrown DosExit.
 */
#include "dos.h"

#include <iconv.h>

#include <cstdio>

#include "cp932_decoder.h"
#include "interrupt_controller.h"
#include "keyboard.h"
#include "machine.h"

namespace pc98 {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint16_t kPspEnvironment = 0x2C;
}  // namespace

Dos::Dos(Machine& machine) : machine_(machine), io_buffer_(0x10000) {
    const iconv_t cd = open_cp932_decoder();
    // iconv_open reports failure as -1, not null; storing null instead lets the destructor and the
    // console test the pointer plainly.
    iconv_ = cd == iconv_t(-1) ? nullptr : cd;
    sink_ = [](std::string_view s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fflush(stdout);
    };

    machine.register_code_at(kInt21Entry, [this](Regs& r) { int21(r); });
    machine.register_code_at(kInt23Entry, [this](Regs& r) { int23(r); });
    machine.register_code_at(kInt29Entry, [this](Regs& r) { int29(r); });
    machine.register_code_at(kIntDCEntry, [this](Regs& r) { int_dc(r); });
    machine.set_vector(0x21, kInt21Entry);
    machine.set_vector(0x23, kInt23Entry);
    machine.set_vector(0x29, kInt29Entry);
    machine.set_vector(0xDC, kIntDCEntry);

    // The first three steps depend on their order: build_environment works out psp_, build_psp
    // fills that segment, and reset_arena places the arena 16 paragraphs above it.
    build_environment();
    build_psp();
    reset_arena();
    open_standard_handles();
    init_console();
}

Dos::~Dos() {
    if (iconv_) iconv_close(iconv_t(iconv_));
}

void Dos::build_environment() {
    Memory& m = machine_.memory();
    uint32_t at = linear(kEnvSegment, 0);
    auto put = [&](std::string_view s) {
        for (char c : s) m.write8(at++, uint8_t(c));
        m.write8(at++, 0);
    };
    put("PATH=A:\\");
    put("PROMPT=$P$G");
    put("TEMP=A:\\");
    m.write8(at++, 0);  // the double zero closes the variables
    m.write8(at++, 1);  // count word: one string follows
    m.write8(at++, 0);
    put(machine_.config().program_path);
    // The length is rounded up to whole paragraphs: 40 bytes give (40 + 15) / 16 = 3, so the PSP
    // would start at 0103h.
    psp_ = uint16_t(kEnvSegment + (at - linear(kEnvSegment, 0) + 15) / 16);
}

void Dos::build_psp() {
    Memory& m = machine_.memory();
    for (uint16_t i = 0; i < 256; ++i) m.write8(psp_, i, 0);
    m.write8(psp_, 0x00, 0xCD);  // INT 20h
    m.write8(psp_, 0x01, 0x20);
    m.write16(psp_, kPspEnvironment, kEnvSegment);
    m.write8(psp_, 0x50, 0xCD);  // INT 21h, RETF
    m.write8(psp_, 0x51, 0x21);
    m.write8(psp_, 0x52, 0xCB);
    m.write8(psp_, 0x81, 0x0D);  // empty command tail
}

void Dos::int23(Regs&) {
    // Without a handler of the program's own, Ctrl-C ends the program.
    throw DosExit{0};
}

void Dos::int29(Regs& r) { console_out(r.al()); }

uint8_t Dos::wait_key(bool check_break) {
    Keyboard& kb = machine_.keyboard();
    for (;;) {
        while (!kb.has_char()) {
            // DOS waits with interrupts enabled, so the retrace interrupt runs.
            const bool saved = machine_.interrupts_enabled();
            machine_.set_interrupts_enabled(true);
            machine_.idle();
            // Restored after each idle, so the caller gets its own interrupt state back however
            // long the wait was.
            machine_.set_interrupts_enabled(saved);
        }
        const uint8_t c = kb.pop_char();
        if (check_break && c == kCtrlC) {
            Regs br;
            // Goes through the vector, so a handler of the program's own runs if it has set one;
            // the default int23 throws DosExit and never comes back here.
            machine_.int86(0x23, br);
            continue;  // the handler returned: the call starts again
        }
        return c;
    }
}

void Dos::write_dollar_string(uint16_t seg, uint16_t off) {
    const Memory& m = machine_.memory();
    // Without a dollar sign the loop ends after 65536 bytes, and the mask makes the address wrap
    // from FFFFFh to 0.
    for (uint32_t at = linear(seg, off), n = 0; n < 0x10000; ++at, ++n) {
        const uint8_t c = m.read8(at & 0xFFFFF);
        if (c == '$') break;
        console_out(c);
    }
}

void Dos::int21(Regs& r) {
    Keyboard& kb = machine_.keyboard();
    // Cleared up front, so a function called below has to touch carry only when it fails.
    r.carry = false;
    switch (r.ah()) {
    case 0x00: throw DosExit{0};
    case 0x01: {
        const uint8_t c = wait_key(true);
        console_out(c);
        r.set_al(c);
        break;
    }
    case 0x02: console_out(r.dl()); break;
    case 0x06:
        if (r.dl() == 0xFF) {
            // This form does not wait. The zero flag tells an empty buffer from a key whose
            // character is 0, as AL is 0 in both cases.
            r.zero = !kb.has_char();
            r.set_al(r.zero ? 0 : kb.pop_char());
        } else {
            console_out(r.dl());
        }
        break;
    // Passing false hands Ctrl-C back as the character 03h; function 08h passes true and so raises
    // INT 23h for it.
    case 0x07: r.set_al(wait_key(false)); break;
    case 0x08: r.set_al(wait_key(true)); break;
    case 0x09:
        write_dollar_string(r.ds, r.dx);
        r.set_al('$');
        break;
    case 0x0B: r.set_al(kb.has_char() ? 0xFF : 0x00); break;
    case 0x0C: {
        // Emptied before the nested call, so that call sees no key typed ahead. An AL outside the
        // four functions below leaves it at the clearing.
        kb.clear_buffer();
        const uint8_t fn = r.al();
        if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08) {
            r.set_ah(fn);
            int21(r);
            // The nested call needed its own number in AH; the program gets back the one it called
            // with.
            r.set_ah(0x0C);
        }
        break;
    }
    case 0x0E:
        r.set_al(26);  // drives A: to Z:
        break;
    case 0x19:
        r.set_al(2);  // C:
        break;
    case 0x25: machine_.set_vector(r.al(), FarPtr{r.ds, r.dx}); break;
    case 0x30:
        r.ax = 0x0005;  // version 5.00
        r.bx = 0;
        r.cx = 0;
        break;
    case 0x35: {
        const FarPtr v = machine_.vector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        break;
    }
    case 0x3C: file_create(r); break;
    case 0x3D: file_open(r); break;
    case 0x3E: file_close(r); break;
    case 0x3F: file_read(r); break;
    case 0x40: file_write(r); break;
    case 0x41: file_delete(r); break;
    case 0x42: file_seek(r); break;
    case 0x44: file_ioctl(r); break;
    case 0x45: file_dup(r); break;
    case 0x46: file_force_dup(r); break;
    case 0x48: mem_allocate(r); break;
    case 0x49: mem_release(r); break;
    case 0x4A: mem_resize(r); break;
    case 0x31:
    case 0x4C: throw DosExit{r.al()};
    case 0x51:
    case 0x62: r.bx = psp_; break;
    case 0x56: file_rename(r); break;
    case 0x57: file_time(r); break;
    case 0x5C: file_lock(r); break;
    default:
        r.carry = true;
        r.ax = kInvalidFunction;
        break;
    }
}

}  // namespace pc98
