#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "far_ptr.h"
#include "regs.h"

namespace pc98 {

class Machine;

// MS-DOS as the program sees it: INT 21h (keyboard, console, vectors, files,
// memory arena, PSP, exit), INT 23h (Ctrl-C), INT 29h (fast console output)
// and INT DCh (the PC-98 console extension: cursor, attribute, clearing).
//
// Conventional memory from low to high: the vector table, the BIOS work
// area, the DOS entry points (kDosSegment), the environment block (a few
// variables, the closing double zero, the count word 1 and the program's
// full path), the program segment prefix (PSP) and the memory arena of
// config.memory_kb kilobytes, which ends at the latest at A000h.
//
// Files are host files behind a table of 20 handles: 0-2 the console, 3 the
// auxiliary device, 4 the printer, files from the lowest free handle up.
// DOS paths lose their drive letter, backslashes become slashes; a plain
// name is looked up in the current directory. A path component that does
// not exist as written is matched against its directory without regard to
// ASCII case, as DOS names have none. Only regular files open: an open never
// waits on a named pipe, and a pipe or device opens as no file at all. A
// machine given a memory volume keeps its files there instead
// (machine/memory_volume.h).
class Dos {
public:
    static constexpr uint16_t kDosSegment = 0x0080;
    static constexpr FarPtr kInt21Entry{kDosSegment, 0x0000};
    static constexpr FarPtr kInt23Entry{kDosSegment, 0x0010};
    static constexpr FarPtr kInt29Entry{kDosSegment, 0x0020};
    static constexpr FarPtr kIntDCEntry{kDosSegment, 0x0030};
    static constexpr uint16_t kEnvSegment = 0x0100;
    static constexpr uint16_t kArenaLimit = 0xA000;
    static constexpr int kHandleCount = 20;

    // DOS error codes, returned in AX with carry set.
    enum Error : uint16_t {
        kInvalidFunction = 1,
        kFileNotFound = 2,
        kPathNotFound = 3,
        kTooManyOpenFiles = 4,
        kAccessDenied = 5,
        kInvalidHandle = 6,
        kArenaDestroyed = 7,
        kInsufficientMemory = 8,
        kInvalidBlock = 9,
        kInvalidAccess = 12,
    };

    // Console bytes after code page 932 has become UTF-8.
    using ConsoleSink = std::function<void(std::string_view)>;
    // One line saying which host file a call could not change and why, for
    // instance "cannot write /home/u/zolt.dat: Read-only file system".
    using FailureSink = std::function<void(const std::string&)>;
    // Called with the call's name ("create", "write", "delete", "rename")
    // before every call that changes a file.
    using ChangeHook = std::function<void(const char*)>;

    explicit Dos(Machine& machine);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void int21(Regs& r);
    void int23(Regs& r);
    void int29(Regs& r);
    void int_dc(Regs& r);

    // Console output: escape sequences act on the text screen and cursor,
    // everything else goes to the sink. The default sink is standard output.
    void set_console_sink(ConsoleSink sink);
    void console_out(uint8_t byte);

    // A create, write, delete or rename that fails, or a write that falls
    // short, reports to the sink (none by default); deleting a file that is
    // not there is no failure.
    void set_failure_sink(FailureSink sink) { failure_sink_ = std::move(sink); }
    void set_change_hook(ChangeHook hook) { change_hook_ = std::move(hook); }
    // The last open for reading that failed, as "cannot open PATH: REASON",
    // until an open succeeds; empty when none did. Not finding a file is
    // usual, so it is kept to be said only if the program ends on it.
    const std::string& last_open_failure() const { return last_open_failure_; }
    // The host path of the last file opened for reading; empty before any.
    const std::string& last_opened() const { return last_opened_; }

    uint16_t psp_segment() const { return psp_; }
    uint16_t env_segment() const { return kEnvSegment; }
    uint16_t arena_start() const { return arena_first_; }
    uint16_t arena_end() const { return arena_end_; }
    uint16_t largest_free_block() const;

    // Console state.
    bool cursor_visible() const { return cursor_visible_; }
    uint8_t cursor_row() const;
    uint8_t cursor_column() const;
    bool fkey_line_shown() const;
    uint8_t text_attribute() const { return attribute_; }

private:
    struct OpenFile;
    struct Block {
        uint16_t header;  // the arena header paragraph; data start at header + 1
        uint16_t size;    // data paragraphs
        bool used;
    };
    enum class Escape : uint8_t { None, Esc, Csi, CursorRow, CursorCol };

    // Set-up.
    void build_environment();
    void build_psp();
    void reset_arena();
    void open_standard_handles();
    void init_console();

    // Keyboard and console functions.
    uint8_t wait_key(bool check_break);
    void write_dollar_string(uint16_t seg, uint16_t off);

    // Files.
    std::string read_path(uint16_t seg, uint16_t off) const;
    std::string host_path(const std::string& dos_path) const;
    OpenFile* file(uint16_t handle) const;
    int free_handle() const;
    void file_create(Regs& r);
    void file_open_flags(Regs& r, int flags);
    void file_open(Regs& r);
    void file_close(Regs& r);
    void file_read(Regs& r);
    void file_write(Regs& r);
    void file_seek(Regs& r);
    void file_ioctl(Regs& r);
    void file_dup(Regs& r);
    void file_force_dup(Regs& r);
    void file_time(Regs& r);
    void file_lock(Regs& r);
    void file_delete(Regs& r);
    void file_rename(Regs& r);
    uint16_t open_error(const std::string& path, int err) const;
    void report(const std::string& what, const std::string& path, int err) const;
    void changing(const char* call) const;

    // Memory arena.
    void mem_allocate(Regs& r);
    void mem_release(Regs& r);
    void mem_resize(Regs& r);
    int find_block(uint16_t seg) const;
    void merge_free(size_t i);

    // Console escapes.
    void escape_byte(uint8_t byte);
    void run_csi(uint8_t final_byte);
    void text_output(uint8_t byte);
    void flush_text();
    void set_cursor(int column, int row);
    void clear_cells(int from_cell, int to_cell);
    void set_fkey_line(bool shown);
    int bottom_row() const;

    Machine& machine_;
    uint16_t psp_ = 0;
    uint16_t arena_first_ = 0;
    uint16_t arena_end_ = 0;
    std::vector<Block> blocks_;
    std::array<std::shared_ptr<OpenFile>, kHandleCount> handles_{};
    std::vector<uint8_t> io_buffer_;
    FailureSink failure_sink_;
    ChangeHook change_hook_;
    std::string last_open_failure_;
    std::string last_opened_;

    ConsoleSink sink_;
    void* iconv_ = nullptr;  // iconv_t, CP932 to UTF-8
    uint8_t lead_byte_ = 0;  // a CP932 lead byte waiting for its trail byte
    std::string text_;       // converted text not yet handed to the sink
    Escape escape_ = Escape::None;
    std::string params_;
    uint8_t pending_row_ = 0;
    bool cursor_visible_ = true;
    static constexpr uint8_t kNormalAttr = 0xE1;  // white, shown
    uint8_t attribute_ = kNormalAttr;
    uint8_t saved_column_ = 0, saved_row_ = 0;
};

}  // namespace pc98
