#pragma once
// The game's clock: the vertical-retrace interrupt (IRQ2, vector 0Ah)
// advances two 16-bit tick counters and calls the retrace hook; a hook on
// the CRT BIOS (INT 18h) re-arms the interrupt after every BIOS call.
#include <cstdint>

#include "machine/regs.h"

// Written only by vsync_handler (and by the game's own resets); the program
// polls them in loops that call machine_idle(), where the handler runs.
extern uint16_t vsync_count;
extern uint16_t vsync_timer;
// Added to vsync_skip_acc on every retrace; a carry skips the count.
extern uint16_t vsync_skip_step;  // 33FFh or 0
extern uint16_t vsync_skip_acc;   // vsync_start leaves it as it is
// 0 not installed; else FBh or FFh, bit 2 = the IRQ2 mask bit found at start.
extern uint8_t vsync_installed;

constexpr uint16_t VSYNC_SKIP_STEP = 0x33FF;

// The game's second and minute in counted ticks: it takes the 400-line
// display's 56.42 Hz retrace as 57 a second.
constexpr uint16_t TICKS_PER_SECOND = 57;
constexpr uint16_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;

// Called by the handler on every counted tick (so what it steps keeps its
// tempo on every display); none while null. Start-up sets the sound
// driver's step here.
using RetraceHook = void (*)();
extern RetraceHook vsync_retrace_hook;

// Whether the 16-bit tick count `now` has reached `target`, counted round
// the wrap at 65536: the two are taken to lie less than 32768 ticks apart.
constexpr bool ticks_reached(uint16_t now, uint16_t target) { return int16_t(uint16_t(now - target)) >= 0; }

// The clock's state as at program start, for a new machine: not installed,
// no hook; whatever a previous machine had installed is forgotten.
void vsync_reset();
void vsync_start();
void vsync_end();
// Returns after the next counted tick (installed) or at the start of the
// next retrace (not installed, polling the graphic GDC status).
void vsync_wait();
// Display mode byte from INT 18h AH=31h, 0 when the BIOS does not offer it.
uint8_t display_mode_query();

// The interrupt handlers, as registered at their far addresses.
void vsync_handler(pc98::Regs& regs);
void crt_bios_hook(pc98::Regs& regs);
