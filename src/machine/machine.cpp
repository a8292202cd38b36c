#include "machine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analog_palette.h"
#include "bios.h"
#include "character_generator.h"
#include "debug_port.h"
#include "fm_board.h"
#include "graphic_gdc.h"
#include "interrupt_controller.h"
#include "joystick_board.h"
#include "keyboard.h"
#include "little_endian.h"
#include "mode_flip_flops.h"
#include "retrace_clock.h"
#include "text_gdc.h"

namespace pc98 {

namespace {
// Every vector starts out at a lone IRET; the program's own handlers are
// placed in a code segment of their own.
constexpr FarPtr kDefaultIret{0xF000, 0xFF53};
constexpr uint16_t kProgramCodeSegment = 0xF800;
// F800:0000-7FFF: offsets above would wrap past the first megabyte.
constexpr uint32_t kProgramCodeEnd = 0x8000;

// Machines alive, in order of construction; the last one is current. Never
// destroyed, so a machine held in a static can still leave it at exit.
std::vector<Machine*>& live_machines() {
    static auto* live = new std::vector<Machine*>;
    return *live;
}
}  // namespace

Machine::Machine(const MachineConfig& config) : config_(config) {
    live_machines().push_back(this);
    current_ = this;

    map_port(0xA4, &vram_);
    map_port(0xA6, &vram_);
    map_port(0x7C, &vram_);
    map_port(0x7E, &vram_);

    register_code_at(kDefaultIret, [](Regs&) {});
    for (int n = 0; n < 256; ++n) set_vector(uint8_t(n), kDefaultIret);

    // Devices map their own ports and install their own vectors.
    clock_ = std::make_unique<RetraceClock>(*this);
    pic_ = std::make_unique<InterruptController>(*this);
    gdc_ = std::make_unique<GraphicGdc>(*this);
    palette_ = std::make_unique<AnalogPalette>(*this);
    mode_ = std::make_unique<ModeFlipFlops>(*this);
    text_gdc_ = std::make_unique<TextGdc>(*this);
    cg_ = std::make_unique<CharacterGenerator>(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    debug_port_ = std::make_unique<DebugPort>(*this);
    bios_ = std::make_unique<Bios>(*this);
    if (config_.joystick == JoystickHardware::Fm || config_.joystick == JoystickHardware::Board)
        fm_ = std::make_unique<FmBoard>(*this);
    if (config_.joystick == JoystickHardware::Board) joy_board_ = std::make_unique<JoystickBoard>(*this);
}

Machine::~Machine() {
    auto& live = live_machines();
    live.erase(std::find(live.begin(), live.end(), this));
    current_ = live.empty() ? nullptr : live.back();
}

void Machine::out(uint16_t port, uint8_t value) {
    if (const PortPage* page = port_pages_[port >> 8].get())
        if (PortDevice* d = (*page)[port & 0xFF]) d->out(port, value);
}

PortDevice* Machine::device_at(uint16_t port) const {
    const PortPage* page = port_pages_[port >> 8].get();
    return page ? (*page)[port & 0xFF] : nullptr;
}

void Machine::out_string(uint16_t port, const uint8_t* data, size_t n) {
    if (PortDevice* d = device_at(port)) d->out_string(port, data, n);
}

void Machine::in_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst, size_t n) {
    PortDevice* d = device_at(index_port);
    if (d != nullptr && d == device_at(data_port)) {
        d->in_indexed(index_port, index, data_port, dst, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        out(index_port, index[i]);
        dst[i] = in(data_port);
    }
}

void Machine::out_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, const uint8_t* values,
                          size_t n) {
    PortDevice* d = device_at(index_port);
    if (d != nullptr && d == device_at(data_port)) {
        d->out_indexed(index_port, index, data_port, values, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        out(index_port, index[i]);
        out(data_port, values[i]);
    }
}

uint8_t Machine::in(uint16_t port) {
    if (const PortPage* page = port_pages_[port >> 8].get())
        if (PortDevice* d = (*page)[port & 0xFF]) return d->in(port);
    return 0xFF;
}

void Machine::map_port(uint16_t port, PortDevice* device) {
    std::unique_ptr<PortPage>& page = port_pages_[port >> 8];
    if (!page) page = std::make_unique<PortPage>();
    (*page)[port & 0xFF] = device;
}

// The vector table, 0000:0000-03FFh, is plain RAM.
uint32_t Machine::vector_bytes(uint8_t n) const { return little_endian::get32(memory_.ram(uint32_t(n) * 4)); }

FarPtr Machine::vector(uint8_t n) const {
    const uint32_t v = vector_bytes(n);
    return FarPtr{uint16_t(v >> 16), uint16_t(v)};
}

void Machine::set_vector(uint8_t n, FarPtr handler) {
    little_endian::put32(memory_.ram(uint32_t(n) * 4), uint32_t(handler.seg) << 16 | handler.off);
}

FarPtr Machine::register_code(HostCode code) {
    // Slots that the system's own entry points hold are passed over.
    for (uint32_t off = next_code_offset_; off < kProgramCodeEnd; off += 16) {
        const FarPtr where{kProgramCodeSegment, uint16_t(off)};
        if (code_.count(where.linear())) continue;
        next_code_offset_ = uint16_t(off + 16);
        register_code_at(where, std::move(code));
        return where;
    }
    throw std::length_error("the program's code segment is full");
}

void Machine::register_code_at(FarPtr where, HostCode code) {
    auto fresh = std::make_unique<const HostCode>(std::move(code));
    std::unique_ptr<const HostCode>& slot = code_[where.linear()];
    if (slot && call_depth_ > 0) retired_code_.push_back(std::move(slot));
    slot = std::move(fresh);
    call_cache_.fill({});
    vector_calls_.fill({});
}

// The call's end is taken on both ways out, the return and the unwinding,
// without an object on the stack to do it.
void Machine::run(const HostCode& code, Regs& regs) {
    ++call_depth_;
    try {
        code(regs);
    } catch (...) {
        end_call();
        throw;
    }
    end_call();
}

void Machine::end_call() {
    if (--call_depth_ == 0 && !retired_code_.empty()) free_retired_code();
}

void Machine::int86(uint8_t n, Regs& regs) {
    // INT clears IF; IRET brings it back, also when the call unwinds (a DOS
    // exit, the host stopping the machine) and the machine is used again.
    const bool saved = interrupt_flag_;
    regs.interrupt = saved;
    interrupt_flag_ = false;
    const uint32_t v = vector_bytes(n);
    const VectorCall& taken = vector_calls_[n];
    try {
        run(taken.code != nullptr && taken.vector == v ? *taken.code : look_up_vector(n, v), regs);
    } catch (...) {
        interrupt_flag_ = saved;
        throw;
    }
    interrupt_flag_ = saved;
}

const HostCode& Machine::look_up_vector(uint8_t n, uint32_t vector) {
    const HostCode& code = look_up_code(FarPtr{uint16_t(vector >> 16), uint16_t(vector)});
    vector_calls_[n] = {vector, &code};
    return code;
}

const HostCode& Machine::look_up_code(FarPtr where) {
    const uint32_t linear = where.linear();
    auto it = code_.find(linear);
    if (it == code_.end())
        throw std::logic_error("far call to " + std::to_string(where.seg) + ":" + std::to_string(where.off) +
                               " where no code is registered");
    call_cache_[call_cache_slot(linear)] = {linear, it->second.get()};
    return *it->second;
}

void Machine::free_retired_code() {
    // Moved out first: freeing a handler may run code that calls again.
    const auto retired = std::move(retired_code_);
    retired_code_.clear();
}

void Machine::far_call(FarPtr where, Regs& regs) {
    const uint32_t linear = where.linear();
    const CachedCall& cached = call_cache_[call_cache_slot(linear)];
    run(cached.code != nullptr && cached.linear == linear ? *cached.code : look_up_code(where), regs);
}

}  // namespace pc98

namespace pc98 {

void Machine::idle() {
    // A retrace interrupt held back while interrupts were off is taken now.
    pic_->deliver_pending();
    clock_->advance(*this);
}
int64_t Machine::tick() const { return clock_->tick(); }
bool Machine::in_retrace() const { return clock_->in_retrace(); }

}  // namespace pc98
