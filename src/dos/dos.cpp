/*
 * Answers the program's DOS interrupts and lays out the memory it finds at its start: environment,
 * PSP, then arena. int21 offers the registers to four groups in turn, and the first that knows the
 * function in AH carries it out; when none does, the call fails as an invalid function. Results
 * and errors go back in the same registers. The program's end is a DosExit exception, thrown from
 * within a call through to the host.
 */
#include "dos.h"

#include "host_file_store.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace pc98 {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint16_t kPspParagraphs = 16;  // the program's own block, before the arena
// A paragraph is 16 bytes, so 512 KB make 32768 of them.
constexpr uint32_t kParagraphsPerKb = 64;
}  // namespace

// The initialisers depend on the order in which the members are declared. build_environment runs
// here and uses machine_ and config_, the arena starts 16 paragraphs above the psp_ it returns,
// and store_ may refer to the store that host_files_ has just made.
Dos::Dos(Machine& machine, const DosConfig& config)
    : machine_(machine),
      config_(config),
      host_files_(config.file_store ? nullptr : std::make_unique<HostFileStore>()),
      store_(config.file_store ? *config.file_store : *host_files_),
      program_store_path_(host_like(config.program_path)),
      psp_(build_environment()),
      arena_(uint16_t(psp_ + kPspParagraphs), config.memory_kb * kParagraphsPerKb, kArenaLimit),
      console_(machine.memory()),
      io_buffer_(new uint8_t[kIoBufferBytes]) {
    build_psp();
    open_standard_handles();
    install_entry_points();
}

Dos::~Dos() = default;

void Dos::install_entry_points() {
    // Code is tied to fixed entry addresses and the vectors are pointed there separately, so
    // function 25h can redirect a vector while the entry keeps its code.
    machine_.register_code_at(kInt21Entry, [this](Regs& r) { int21(r); });
    // Without a handler of the program's own, Ctrl-C ends the program.
    machine_.register_code_at(kInt23Entry, [](Regs&) { throw DosExit{0}; });
    machine_.register_code_at(kInt29Entry, [this](Regs& r) { console_.out(r.al()); });
    machine_.register_code_at(kIntDCEntry, [this](Regs& r) { console_.int_dc(r); });
    machine_.set_vector(0x21, kInt21Entry);
    machine_.set_vector(0x23, kInt23Entry);
    machine_.set_vector(0x29, kInt29Entry);
    machine_.set_vector(0xDC, kIntDCEntry);
}

// Returns the PSP's segment, the first paragraph after the environment.
uint16_t Dos::build_environment() {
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
    put(config_.program_path);
    // Rounds up to a whole paragraph. The variables and count word take 33 bytes, so a path of 20
    // characters with its zero makes 54, which is 4 paragraphs and puts the PSP at 0x0104.
    return uint16_t(kEnvSegment + (at - linear(kEnvSegment, 0) + 15) / 16);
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
    // The tail's length byte at 80h stays 0 from the clearing above; the carriage return ends the
    // empty text.
    m.write8(psp_, 0x81, 0x0D);  // empty command tail
}

uint8_t Dos::wait_key(bool check_break) {
    Keyboard& kb = machine_.keyboard();
    for (;;) {
        while (!kb.has_char()) {
            // DOS waits with interrupts enabled, so the retrace interrupt runs.
            const bool saved = machine_.interrupts_enabled();
            // The program may have called with interrupts off, in which case the wait would never
            // see a key arrive by interrupt. Its own setting is put back after every idle step.
            machine_.set_interrupts_enabled(true);
            machine_.idle();
            machine_.set_interrupts_enabled(saved);
        }
        const uint8_t c = kb.pop_char();
        if (check_break && c == kCtrlC) {
            Regs br;
            // Goes through the vector, so a handler the program installed is the one that runs.
            // The default one throws DosExit and does not come back. The Ctrl-C has already left
            // the buffer and is not handed to the caller.
            machine_.int86(0x23, br);
            continue;  // the handler returned: the call starts again
        }
        return c;
    }
}

void Dos::int21(Regs& r) {
    // Carry clear means success to a DOS program, so handlers need to touch it only on failure.
    r.carry = false;
    if (!keyboard_call(r) && !system_call(r) && !file_call(r) && !memory_call(r))
        fail_call(r, DosError::kInvalidFunction);
}

// Keyboard and console input and output: 01h, 02h, 06h-09h, 0Bh, 0Ch.
bool Dos::keyboard_call(Regs& r) {
    Keyboard& kb = machine_.keyboard();
    switch (r.ah()) {
    case 0x01: {
        const uint8_t c = wait_key(true);
        console_.out(c);
        r.set_al(c);
        return true;
    }
    case 0x02: console_.out(r.dl()); return true;
    case 0x06:
        // DL = FFh asks for a key without waiting: the zero flag set and AL 0 mean there is none.
        // Any other DL is a character to print.
        if (r.dl() == 0xFF) {
            r.zero = !kb.has_char();
            r.set_al(r.zero ? 0 : kb.pop_char());
        } else {
            console_.out(r.dl());
        }
        return true;
    case 0x07: r.set_al(wait_key(false)); return true;
    case 0x08: r.set_al(wait_key(true)); return true;
    case 0x09:
        console_.write_dollar_string(r.ds, r.dx);
        r.set_al('$');
        return true;
    case 0x0B: r.set_al(kb.has_char() ? 0xFF : 0x00); return true;
    case 0x0C: {
        // Emptied before the read, so that only a key pressed from now on can answer it.
        kb.clear_buffer();
        const uint8_t fn = r.al();
        if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08) {
            // The input function named in AL runs as a call of its own, and AH is then put back:
            // AX = 0C08h empties the buffer and waits as 08h does. Any other AL just empties it.
            r.set_ah(fn);
            int21(r);
            r.set_ah(0x0C);
        }
        return true;
    }
    default: return false;
    }
}

// Drives, version, vectors, the PSP and the end of the program.
bool Dos::system_call(Regs& r) {
    switch (r.ah()) {
    case 0x00: throw DosExit{0};
    case 0x0E:
        r.set_al(26);  // drives A: to Z:
        return true;
    case 0x19:
        r.set_al(2);  // C:
        return true;
    case 0x25: machine_.set_vector(r.al(), FarPtr{r.ds, r.dx}); return true;
    case 0x30:
        // AL holds the major number and AH the minor.
        r.ax = 0x0005;  // version 5.00
        r.bx = 0;
        r.cx = 0;
        return true;
    case 0x35: {
        const FarPtr v = machine_.vector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        return true;
    }
    case 0x31:
    case 0x4C: throw DosExit{r.al()};
    case 0x51:
    case 0x62: r.bx = psp_; return true;
    default: return false;
    }
}

// True says that the function is known, not that it succeeded; a handler's own error therefore
// reaches the program without int21 replacing it.
bool Dos::file_call(Regs& r) {
    switch (r.ah()) {
    case 0x3C: file_create(r); return true;
    case 0x3D: file_open(r); return true;
    case 0x3E: file_close(r); return true;
    case 0x3F: file_read(r); return true;
    case 0x40: file_write(r); return true;
    case 0x41: file_delete(r); return true;
    case 0x42: file_seek(r); return true;
    case 0x44: file_ioctl(r); return true;
    case 0x45: file_dup(r); return true;
    case 0x46: file_force_dup(r); return true;
    case 0x56: file_rename(r); return true;
    case 0x57: file_time(r); return true;
    case 0x5B: file_create_new(r); return true;
    case 0x5C: file_lock(r); return true;
    default: return false;
    }
}

bool Dos::memory_call(Regs& r) {
    switch (r.ah()) {
    case 0x48: mem_allocate(r); return true;
    case 0x49: mem_release(r); return true;
    case 0x4A: mem_resize(r); return true;
    default: return false;
    }
}

void Dos::mem_allocate(Regs& r) {
    const uint16_t segment = arena_.allocate(r.bx);
    // Segment 0 stands for failure, and BX then tells the largest block to be had, in paragraphs.
    // Programs ask for FFFFh paragraphs on purpose to learn that size.
    if (segment == 0) {
        r.bx = arena_.largest_free_block();
        return fail_call(r, DosError::kInsufficientMemory);
    }
    r.ax = segment;
}

void Dos::mem_release(Regs& r) {
    if (!arena_.release(r.es)) fail_call(r, DosError::kInvalidBlock);
}

void Dos::mem_resize(Regs& r) {
    // Starts as the size asked for, and replaces BX only when the resize fails, so BX is unchanged
    // after a success.
    uint16_t most = r.bx;
    if (const uint16_t error = arena_.resize(r.es, r.bx, most)) {
        r.bx = most;
        fail_call(r, error);
    }
}

}  // namespace pc98
