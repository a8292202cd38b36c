#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "far_ptr.h"
#include "graphics_vram.h"
#include "memory.h"
#include "port_device.h"
#include "regs.h"

namespace pc98 {

class GraphicGdc;
class AnalogPalette;
class ModeFlipFlops;
class TextGdc;
class CharacterGenerator;
class InterruptController;
class Bios;
class FmBoard;
class JoystickBoard;
class Keyboard;
class RetraceClock;
class DebugPort;
class Machine;

// Code that runs at a far address: the BIOS, the system installed on the
// machine (DOS, EMS manager), or a handler the program registers (vsync
// handler, CRT BIOS hook, pack redirection).
using HostCode = std::function<void(Regs&)>;

enum class JoystickHardware : uint8_t { Fm, Board, None };

// The hardware: what is on the desk, not what runs on it.
struct MachineConfig {
    JoystickHardware joystick = JoystickHardware::Fm;
    uint16_t joystick_board_base = 0xE3E0;  // used when joystick == Board
    bool real_time = false;                 // true: 56.42 Hz wall clock; false: virtual time
};

// The monitor side of the machine, called from idle().
class MachineHost {
public:
    virtual ~MachineHost() = default;
    // A retrace starts; `tick` counts retraces from 0. Input for this tick is
    // fed here (key table, joystick lines) and the frame is shown.
    virtual void retrace_start(Machine& machine, uint64_t tick) = 0;
    // Real-time mode only: wait (sleeping, pumping host events) until `when`.
    virtual void wait_until(Machine& machine, std::chrono::steady_clock::time_point when) = 0;
};

// The PC-98 with its chips and BIOS. A system (dos/) installs itself on it
// through its interrupt vectors and code registration.
//
// No virtual functions, the destructor neither: a machine with a system
// (DosMachine) is owned as what it is, never deleted as a Machine. The
// sanitised builds check the dynamic type at every member access of a
// polymorphic class, and the machine's are on every port access,
// interrupt and idle.
class Machine {
public:
    explicit Machine(const MachineConfig& config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the program's bus functions reach: the most recently
    // constructed one that is still alive.
    static Machine& current() { return *current_; }

    const MachineConfig& config() const { return config_; }

    // Memory.
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }

    // Ports: unmapped ports read FFh and ignore writes.
    void out(uint16_t port, uint8_t value);
    uint8_t in(uint16_t port);
    // n bytes to one port (REP OUTSB).
    void out_string(uint16_t port, const uint8_t* data, size_t n);
    // n pairs of an index written to index_port, then data_port read into
    // dst[i] or written with values[i]: the same as out() and in() in turn,
    // taken at once by a device that answers on both ports.
    void in_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst, size_t n);
    void out_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, const uint8_t* values, size_t n);
    void map_port(uint16_t port, PortDevice* device);

    // Interrupt vectors live in memory at 0000:0000 as far addresses.
    FarPtr vector(uint8_t n) const;
    void set_vector(uint8_t n, FarPtr handler);
    // Registers host code at a fresh far address in the program's code segment.
    FarPtr register_code(HostCode code);
    // Registers host code at a given far address (BIOS, DOS, EMS manager).
    void register_code_at(FarPtr where, HostCode code);
    // INT n: calls whatever vector n points at, interrupts disabled inside.
    void int86(uint8_t n, Regs& regs);
    // Calls the code at `where` as an interrupt would (flags pushed, far call).
    void far_call(FarPtr where, Regs& regs);
    bool interrupts_enabled() const { return interrupt_flag_; }
    void set_interrupts_enabled(bool on) { interrupt_flag_ = on; }

    // Time passes here: advances to the next display edge (retrace start or end).
    void idle();
    // Number of the latest retrace start, -1 before the first.
    int64_t tick() const;
    bool in_retrace() const;
    void set_host(MachineHost* host) { host_ = host; }
    MachineHost* host() const { return host_; }

    // Devices.
    GraphicsVram& vram() { return vram_; }
    const GraphicsVram& vram() const { return vram_; }
    GraphicGdc& gdc() { return *gdc_; }
    const GraphicGdc& gdc() const { return *gdc_; }
    AnalogPalette& palette() { return *palette_; }
    const AnalogPalette& palette() const { return *palette_; }
    ModeFlipFlops& mode_flip_flops() { return *mode_; }
    const ModeFlipFlops& mode_flip_flops() const { return *mode_; }
    TextGdc& text_gdc() { return *text_gdc_; }
    const TextGdc& text_gdc() const { return *text_gdc_; }
    CharacterGenerator& cg() { return *cg_; }
    const CharacterGenerator& cg() const { return *cg_; }
    InterruptController& pic() { return *pic_; }
    Bios& bios() { return *bios_; }
    FmBoard* fm_board() { return fm_.get(); }                     // null when absent
    JoystickBoard* joystick_board() { return joy_board_.get(); }  // null when absent
    Keyboard& keyboard() { return *keyboard_; }
    DebugPort& debug_port() { return *debug_port_; }
    RetraceClock& clock() { return *clock_; }
    const RetraceClock& clock() const { return *clock_; }

private:
    static inline Machine* current_ = nullptr;

    MachineConfig config_;
    GraphicsVram vram_;
    Memory memory_{vram_};
    // Ports by high byte, then low byte; a page of 256 is made when a device
    // first maps a port in it.
    using PortPage = std::array<PortDevice*, 256>;
    PortDevice* device_at(uint16_t port) const;
    std::array<std::unique_ptr<PortPage>, 256> port_pages_{};
    // Each registered code in a place of its own, which stays put until the
    // code is replaced.
    std::unordered_map<uint32_t, std::unique_ptr<const HostCode>> code_;
    // The code found at recent call addresses, by a few bits of the address;
    // emptied whenever the registry changes.
    struct CachedCall {
        uint32_t linear = 0;
        const HostCode* code = nullptr;
    };
    static constexpr size_t kCallCacheSize = 16;
    std::array<CachedCall, kCallCacheSize> call_cache_{};
    static size_t call_cache_slot(uint32_t linear) { return (linear ^ linear >> 4 ^ linear >> 8) % kCallCacheSize; }
    [[gnu::noinline]] const HostCode& look_up_code(FarPtr where);
    // The code each vector led to when last taken, with the vector as it
    // stood then (its four bytes in memory, offset low); a vector written
    // since, by set_vector or straight into memory, is looked up afresh.
    // Emptied whenever the registry changes.
    struct VectorCall {
        uint32_t vector = 0;
        const HostCode* code = nullptr;
    };
    std::array<VectorCall, 256> vector_calls_{};
    [[gnu::noinline]] const HostCode& look_up_vector(uint8_t n, uint32_t vector);
    // The four bytes of vector n at 0000:4n, offset low.
    uint32_t vector_bytes(uint8_t n) const;
    // Runs `code` as the call at the top of the calls running now.
    void run(const HostCode& code, Regs& regs);
    void end_call();
    // Calls running now. Code replaced while any runs (it may be one of them)
    // is kept here until the outermost call is over.
    int call_depth_ = 0;
    std::vector<std::unique_ptr<const HostCode>> retired_code_;
    [[gnu::noinline]] void free_retired_code();
    uint16_t next_code_offset_ = 0;
    bool interrupt_flag_ = true;
    MachineHost* host_ = nullptr;

    std::unique_ptr<GraphicGdc> gdc_;
    std::unique_ptr<AnalogPalette> palette_;
    std::unique_ptr<ModeFlipFlops> mode_;
    std::unique_ptr<TextGdc> text_gdc_;
    std::unique_ptr<CharacterGenerator> cg_;
    std::unique_ptr<InterruptController> pic_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<FmBoard> fm_;
    std::unique_ptr<JoystickBoard> joy_board_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<RetraceClock> clock_;
    std::unique_ptr<DebugPort> debug_port_;
};

}  // namespace pc98
