/*
 * Keeps the tick counters going from the retrace interrupt and lets the program wait on them.
 * vsync_start hooks the retrace and CRT BIOS vectors and unmasks IRQ2; vsync_end undoes this from
 * the saved vectors and the mask bit held in vsync_installed.
 */
#include "graphics/vsync.h"

#include "files/dos_calls.h"
#include "graphics/video.h"
#include "machine/bus.h"

namespace {
constexpr uint16_t PORT_PIC_MASTER_COMMAND = 0x00;
constexpr uint16_t PORT_PIC_MASTER_MASK = 0x02;
constexpr uint16_t PORT_RETRACE_REARM = 0x64;
constexpr uint8_t PIC_EOI = 0x20;
constexpr uint8_t IRQ2_BIT = 0x04;
constexpr uint8_t GDC_STATUS_VSYNC = 0x20;
constexpr uint8_t VECTOR_RETRACE = 0x0A;
constexpr uint16_t BIOS_DISPLAY_INFO = 0x045C;  // bit 6: display mode query offered
constexpr uint8_t DISPLAY_QUERY_OFFERED = 0x40;

FarPtr saved_retrace_vector;
FarPtr saved_crt_bios_vector;

// Changes the master mask with interrupts disabled, the flag restored after.
template <typename F>
void update_master_mask(F change) {
    // With interrupts off no handler can change the mask between the read and the write.
    const bool was = interrupts_enabled();
    disable();
    outportb(PORT_PIC_MASTER_MASK, change(inportb(PORT_PIC_MASTER_MASK)));
    if (was) enable();
}
}  // namespace

uint16_t vsync_count = 0;
uint16_t vsync_timer = 0;
uint16_t vsync_skip_step = 0;
uint16_t vsync_skip_acc = 0;
uint8_t vsync_installed = 0;
RetraceHook vsync_retrace_hook = nullptr;

void vsync_reset() {
    vsync_count = 0;
    vsync_timer = 0;
    vsync_skip_step = 0;
    vsync_skip_acc = 0;
    vsync_installed = 0;
    vsync_retrace_hook = nullptr;
    saved_retrace_vector = FarPtr{};
    saved_crt_bios_vector = FarPtr{};
}

uint8_t display_mode_query() {
    if (!(peekb(0, BIOS_DISPLAY_INFO) & DISPLAY_QUERY_OFFERED)) return 0;
    Regs r;
    r.ax = 0x3100;
    int86(VECTOR_CRT_BIOS, r);
    return r.al();
}

void vsync_handler(Regs&) {
    // With step 33FFh from 0 the sums are 33FFh, 67FEh, 9BFDh, CFFCh, 103FBh: the fifth retrace
    // carries and is not counted, and 03FBh stays. Step 0 never carries.
    const uint32_t sum = uint32_t(vsync_skip_acc) + vsync_skip_step;
    vsync_skip_acc = uint16_t(sum);
    if (!(sum >> 16)) {
        ++vsync_count;
        ++vsync_timer;
        if (vsync_retrace_hook) vsync_retrace_hook();
    }
    // Done on skipped retraces too, or no further interrupt would come.
    outportb(PORT_PIC_MASTER_COMMAND, PIC_EOI);
    outportb(PORT_RETRACE_REARM, 0);
}

void crt_bios_hook(Regs& regs) {
    // The caller gets its own flags back, with the other registers as the BIOS left them.
    const bool carry = regs.carry, zero = regs.zero, interrupt = regs.interrupt;
    far_call(saved_crt_bios_vector, regs);
    outportb(PORT_RETRACE_REARM, 0);
    regs.carry = carry;
    regs.zero = zero;
    regs.interrupt = interrupt;
}

void vsync_start() {
    const uint8_t mode = display_mode_query();
    vsync_skip_step = (mode & 0x0C) == 0x0C ? VSYNC_SKIP_STEP : 0;
    vsync_count = 0;
    vsync_timer = 0;
    // A second start only resets the counters and step; hooking again would save our own handlers
    // as the old ones, and crt_bios_hook would call itself.
    if (vsync_installed) return;

    saved_retrace_vector = sys_swap_vector(VECTOR_RETRACE, register_code(vsync_handler));
    uint8_t old_mask = 0;
    update_master_mask([&](uint8_t m) {
        old_mask = m;
        return uint8_t(m & ~IRQ2_BIT);
    });
    // Never zero, so it also serves as the installed flag.
    vsync_installed = uint8_t(old_mask | 0xFB);
    saved_crt_bios_vector = sys_swap_vector(VECTOR_CRT_BIOS, register_code(crt_bios_hook));
    outportb(PORT_RETRACE_REARM, 0);
}

void vsync_end() {
    if (!vsync_installed) return;
    sys_swap_vector(VECTOR_CRT_BIOS, saved_crt_bios_vector);
    // IRQ2 is masked before its vector changes hands. The later AND with FBh opens it again if it
    // was open at the start; FFh leaves it masked.
    update_master_mask([](uint8_t m) { return uint8_t(m | IRQ2_BIT); });
    sys_swap_vector(VECTOR_RETRACE, saved_retrace_vector);
    update_master_mask([](uint8_t m) { return uint8_t(m & vsync_installed); });
    outportb(PORT_RETRACE_REARM, 0);
    vsync_installed = 0;
}

void vsync_wait() {
    if (vsync_installed) {
        const uint16_t seen = vsync_count;
        while (vsync_count == seen) machine_idle();
        return;
    }
    while (inportb(PORT_GDC_STATUS) & GDC_STATUS_VSYNC) machine_idle();
    while (!(inportb(PORT_GDC_STATUS) & GDC_STATUS_VSYNC)) machine_idle();
}
