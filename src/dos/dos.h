#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos_arena.h"
#include "dos_console.h"
#include "dos_error.h"
#include "file_store.h"
#include "kept_file.h"
#include "machine/far_ptr.h"
#include "machine/memory.h"
#include "machine/regs.h"

namespace pc98 {

class Machine;

struct DosConfig {
    uint32_t memory_kb = 512;  // free conventional memory in the arena
    std::string program_path;  // full host path placed in the environment block
    // The host file that DOS opens for program_path when the program is shown
    // living somewhere other than where its file lies (an installed game
    // keeping its records in the user's data directory). Empty: the same file.
    std::string program_image;
    // Where the files are (owned by the caller, who keeps it alive with the
    // DOS); null: the host's file system.
    FileStore* file_store = nullptr;
    // Every file read and write copied through the DOS's own buffer, and
    // every path read byte by byte, as a read into a plane window or across
    // the end of the address space is: the reference the direct moves
    // between a file and plain RAM, and the paths found in place, equal.
    bool buffered_transfers = false;
};

// DOS function 4Ch unwinds the program to the host with this.
struct DosExit {
    uint8_t code;
};

// MS-DOS as the program sees it, installed on a machine: INT 21h
// (keyboard, console, vectors, files, memory arena, PSP, exit), INT 23h
// (Ctrl-C), INT 29h (fast console output) and INT DCh (the PC-98 console
// extension: cursor, attribute, clearing), with their entry points in a
// segment of the DOS's own.
//
// Conventional memory from low to high: the vector table, the BIOS work
// area, the DOS entry points (kDosSegment), the environment block (a few
// variables, the closing double zero, the count word 1 and the program's
// full path), the program segment prefix (PSP) and the memory arena of
// config.memory_kb kilobytes, which ends at the latest where text VRAM
// begins.
//
// Files are kept in the file store behind a table of 20 handles: 0-2 the
// console, 3 the auxiliary device, 4 the printer, files from the lowest free
// handle up. DOS paths lose their drive letter and backslashes become
// slashes before the store sees them.
class Dos {
public:
    static constexpr uint16_t kDosSegment = 0x0080;
    static constexpr FarPtr kInt21Entry{kDosSegment, 0x0000};
    static constexpr FarPtr kInt23Entry{kDosSegment, 0x0010};
    static constexpr FarPtr kInt29Entry{kDosSegment, 0x0020};
    static constexpr FarPtr kIntDCEntry{kDosSegment, 0x0030};
    static constexpr uint16_t kEnvSegment = 0x0100;
    // Conventional memory ends where text VRAM begins.
    static constexpr uint16_t kArenaLimit = uint16_t(Memory::kTextCodes >> 4);
    static constexpr int kHandleCount = 20;

    // One line saying which file a call could not change and why, for
    // instance "cannot write /home/u/zolt.dat: Read-only file system".
    using FailureSink = std::function<void(const std::string&)>;
    // Called with the call's name ("create", "write", "delete", "rename")
    // before every call that changes a file.
    using ChangeHook = std::function<void(const char*)>;

    // Sets up the environment, the PSP, the arena, the standard handles and
    // the console, and points the DOS's vectors at its entry points.
    Dos(Machine& machine, const DosConfig& config);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void int21(Regs& r);

    DosConsole& console() { return console_; }
    const DosConsole& console() const { return console_; }
    const DosArena& arena() const { return arena_; }

    // A create, write, delete or rename that fails, or a write that falls
    // short, reports to the sink (none by default); deleting a file that is
    // not there is no failure. With a sink, what the program writes to the
    // standard error handle goes there too, a line at each line end,
    // instead of to the screen.
    void set_failure_sink(FailureSink sink) { failure_sink_ = std::move(sink); }
    void set_change_hook(ChangeHook hook) { change_hook_ = std::move(hook); }
    // The last open for reading that failed, as "cannot open PATH: REASON",
    // until an open succeeds; empty when none did. Not finding a file is
    // usual, so it is kept to be said only if the program ends on it.
    std::string last_open_failure() const;
    // The file last opened for reading, as the store names it; empty before any.
    std::string last_opened() const;

    uint16_t psp_segment() const { return psp_; }
    uint16_t env_segment() const { return kEnvSegment; }

private:
    struct OpenFile;

    // Set-up.
    void install_entry_points();
    uint16_t build_environment();
    void build_psp();
    void open_standard_handles();

    // INT 21h by groups of functions; each says whether it knew the function.
    bool keyboard_call(Regs& r);
    bool system_call(Regs& r);
    bool file_call(Regs& r);
    bool memory_call(Regs& r);

    // Keyboard.
    uint8_t wait_key(bool check_break);

    // Files.
    std::string read_path(uint16_t seg, uint16_t off) const;
    // The DOS path without its drive letter, folders separated by slashes.
    static std::string host_like(const std::string& dos_path);
    // The DOS path as the store takes it: host-like, the program's own path
    // made its image's.
    std::string store_path(const std::string& dos_path) const;
    // The program's file as the store takes it.
    const std::string& program_file() const;
    // Drops the kept program file before a call that may change `path`.
    void changing_path(const std::string& path);
    OpenFile* file(uint16_t handle) const;
    int free_handle() const;
    void file_create(Regs& r);
    void file_create_new(Regs& r);
    void file_open_flags(Regs& r, int flags);
    void file_open(Regs& r);
    // An entry for a file being opened: a closed one, or a new one.
    std::shared_ptr<OpenFile> closed_file();
    void file_close(Regs& r);
    uint8_t* direct_ram(uint32_t lin, size_t n) const;
    void file_read(Regs& r);
    void file_write(Regs& r);
    void file_truncate(Regs& r, OpenFile& f);
    void file_seek(Regs& r);
    void file_ioctl(Regs& r);
    void file_dup(Regs& r);
    void file_force_dup(Regs& r);
    void file_time(Regs& r);
    void file_lock(Regs& r);
    void file_delete(Regs& r);
    void file_rename(Regs& r);
    std::string failure_line(const std::string& what, const std::string& path, int reason) const;
    void report(const std::string& what, const std::string& path, int reason) const;
    void changing(const char* call) const;

    // Memory arena.
    void mem_allocate(Regs& r);
    void mem_release(Regs& r);
    void mem_resize(Regs& r);

    Machine& machine_;
    DosConfig config_;
    std::unique_ptr<FileStore> host_files_;  // the store when the config names none
    FileStore& store_;
    std::string program_store_path_;  // the program's path as the store takes it
    // The program's file, kept from its first open for reading; null until
    // then and after a change.
    std::unique_ptr<KeptFile> kept_program_;
    uint16_t psp_;
    DosArena arena_;
    DosConsole console_;
    std::array<std::shared_ptr<OpenFile>, kHandleCount> handles_{};
    // Closed files' entries, their store files let go, kept for the next
    // opens: opening and closing a file allocates no entry once they are here.
    std::vector<std::shared_ptr<OpenFile>> closed_files_;
    // A transfer's bytes between the program's memory and a file, up to the
    // 64 KB one call moves, where they cannot meet plain RAM directly (a
    // plane window, the end of the address space, the console). Every use writes its bytes first, so it is never
    // cleared: its pages are touched only as far as transfers reach.
    static constexpr size_t kIoBufferBytes = 0x10000;
    std::unique_ptr<uint8_t[]> io_buffer_;
    FailureSink failure_sink_;
    std::string error_line_;  // standard error text up to its line end
    ChangeHook change_hook_;
    // The last open for reading that failed and why (an errno value),
    // named as the store names it only when asked; empty path: none.
    std::string failed_open_path_;
    int failed_open_reason_ = 0;
    std::string opened_path_;  // the file last opened for reading, as the store took it
};

}  // namespace pc98
