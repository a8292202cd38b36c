// DOS handle functions on host files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "cp932.h"
#include "dos.h"
#include "keyboard.h"
#include "machine.h"
#include "memory_volume.h"

namespace pc98 {

namespace fs = std::filesystem;

namespace {
// A FAT volume holds files below 2 GiB; writes beyond act as a full disk.
constexpr uint64_t kVolumeFileLimit = 0x7FFFFFFFu;

// File covers both host files and files of the memory volume; the other kinds have no position
// that moves and no size.
enum class Device : uint8_t { File, Console, Aux, Printer };

// IOCTL device information words.
constexpr uint16_t kConsoleInfo = 0x80D3;
constexpr uint16_t kAuxInfo = 0x80C0;
constexpr uint16_t kPrinterInfo = 0x80A0;
constexpr uint16_t kFileInfoDriveC = 0x0002;

// Folds A to Z alone, whatever the locale, so bytes from 80h up have to match exactly.
bool ascii_iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

// One open file of the system file table; handles made by 45h/46h share it,
// and with it the file position.
struct Dos::OpenFile {
    Device device = Device::File;
    int fd = -1;
    std::string path;                      // the host file, for reports
    bool reported = false;                 // one failed write said per open file is enough
    std::unique_ptr<MemoryHandle> memory;  // a file of the memory volume instead of fd
    uint32_t position = 0;                 // DOS keeps a 32-bit position, seeks never fail
    // Runs when the last handle sharing this object lets go, so closing one of two duplicated
    // handles leaves the host file open. Devices and memory files keep fd at -1 and have nothing
    // to close here.
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Handles 0 to 2 share a single console object. As long as 0 to 4 stay open, free_handle() gives 5
// as the first number to a program's own file.
void Dos::open_standard_handles() {
    auto dev = [](Device d) {
        auto f = std::make_shared<OpenFile>();
        f->device = d;
        return f;
    };
    handles_[0] = handles_[1] = handles_[2] = dev(Device::Console);
    handles_[3] = dev(Device::Aux);
    handles_[4] = dev(Device::Printer);
}

// Reads up to the zero byte. The address runs on linearly and wraps at 1 MiB, not at the end of
// the segment, and the 4096-byte cap ends the loop when no zero byte turns up.
std::string Dos::read_path(uint16_t seg, uint16_t off) const {
    std::string s;
    const Memory& m = machine_.memory();
    for (uint32_t at = linear(seg, off); s.size() < 4096; at = (at + 1) & 0xFFFFF) {
        const uint8_t c = m.read8(at);
        if (c == 0) break;
        s.push_back(char(c));
    }
    return s;
}

// Turns a DOS name into a host path. The drive letter is dropped, so all drives lead to the same
// host tree: C:\DATA\A.DAT becomes /DATA/A.DAT and may then resolve to /data/a.dat. A bare "C:"
// gives an empty string, which callers must check for and answer with path not found.
std::string Dos::host_path(const std::string& dos_path) const {
    std::string p = dos_path;
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(uint8_t(p[0]))) p.erase(0, 2);
    for (size_t i = 0; i < p.size(); ++i) {
        const uint8_t c = uint8_t(p[i]);
        if (cp932_lead(c) && i + 1 < p.size() && uint8_t(p[i + 1]) == '\\') {
            ++i;  // the trail byte of a two-byte character is no separator
            continue;
        }
        if (c == '\\') p[i] = '/';
    }
    if (p.empty()) return p;
    const MachineConfig& config = machine_.config();
    // The comparison comes after the drive letter is gone and the separators are turned, so
    // program_path matches only when it is written in that form, in the same case.
    if (!config.program_image.empty() && p == config.program_path) return config.program_image;
    std::error_code ec;
    // A name that exists as written wins over one that differs in case.
    if (fs::exists(fs::path(p), ec)) return p;
    // Not there as written: match each missing component against its
    // directory, ignoring ASCII case.
    const fs::path given(p);
    fs::path resolved = given.root_path();
    for (const fs::path& part : given.relative_path()) {
        fs::path next = resolved / part;
        // A component without any match stays as written. That lets a create put a new file into a
        // directory that was itself found by ignoring case. If several entries match, the first
        // one the iterator yields is taken.
        if (!fs::exists(next, ec)) {
            // A relative path starts with an empty resolved part, which cannot be listed, so the
            // current directory is searched in its place; the result still gets no "./" in front.
            const fs::path dir = resolved.empty() ? fs::path(".") : resolved;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (ascii_iequal(it->path().filename().string(), part.string())) {
                    next = resolved / it->path().filename();
                    break;
                }
            }
        }
        resolved = std::move(next);
    }
    return resolved.string();
}

// Gives null both for a number out of range and for a closed handle, so one test covers the two.
// The pointer is borrowed: it is good while some handle still holds the object.
Dos::OpenFile* Dos::file(uint16_t handle) const {
    if (handle >= kHandleCount) return nullptr;
    return handles_[handle].get();
}

// Takes the lowest free number, as DOS does; programs rely on that when they close a standard
// handle and open a file in its place. Gives -1 when the table is full.
int Dos::free_handle() const {
    for (int h = 0; h < kHandleCount; ++h)
        if (!handles_[h]) return h;
    return -1;
}

// ENOENT stands for two DOS errors, so the parent directory is looked at: if it exists, the file
// is missing, otherwise the path is. An empty parent means the current directory. Errors with no
// case of their own become access denied.
uint16_t Dos::open_error(const std::string& path, int err) const {
    switch (err) {
    case ENOENT: {
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        return (parent.empty() || fs::is_directory(parent, ec)) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
    }
}

namespace {
void fail(Regs& r, uint16_t code) {
    r.carry = true;
    r.ax = code;
}
// The memory volume's calls return 0 for success, and then the registers stay untouched.
void fail_unless(Regs& r, uint16_t code) {
    if (code != 0) fail(r, code);
}

// The reason in a report for a file that is there but is no regular file.
constexpr int kNotRegular = -1;

std::string reason(int err) { return err == kNotRegular ? "not a regular file" : std::strerror(err); }

// The path made absolute, so that a report says where.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    const fs::path shown = fs::absolute(path, ec);
    return ec ? path : shown.lexically_normal().string();
}

// "WHAT PATH: REASON".
std::string failure_line(const std::string& what, const std::string& path, int err) {
    return what + " " + absolute_path(path) + ": " + reason(err);
}
}  // namespace

void Dos::report(const std::string& what, const std::string& path, int err) const {
    if (failure_sink_) failure_sink_(failure_line(what, path, err));
}

// Callers run this before the host call that alters something, so the hook comes while the files
// are still as they were. It also runs for a change that then fails.
void Dos::changing(const char* call) const {
    if (change_hook_) change_hook_(call);
}

void Dos::file_create(Regs& r) { file_open_flags(r, O_RDWR | O_CREAT | O_TRUNC); }

void Dos::file_open(Regs& r) {
    static constexpr int kModes[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    // The low three bits hold the access mode; the sharing bits above them are ignored. AL = 42h
    // gives 2, read and write, while 3 to 7 are refused.
    const uint8_t access = r.al() & 0x07;
    if (access > 2) return fail(r, kInvalidAccess);
    file_open_flags(r, kModes[access]);
}

// Shared by create and open. The handle is looked for before any file is touched, so a full table
// cannot leave a file newly made or cut to nothing.
void Dos::file_open_flags(Regs& r, int flags) {
    const int h = free_handle();
    if (h < 0) return fail(r, kTooManyOpenFiles);
    // With a memory volume set, names go to it as the program wrote them, without host_path(), and
    // the host is never asked.
    if (MemoryVolume* volume = machine_.config().memory_volume) {
        uint16_t error = 0;
        auto memory = volume->open(read_path(r.ds, r.dx), flags, error);
        if (!memory) return fail(r, error);
        handles_[h] = std::make_shared<OpenFile>();
        handles_[h]->memory = std::move(memory);
        r.ax = uint16_t(h);
        return;
    }
    const std::string path = host_path(read_path(r.ds, r.dx));
    if (path.empty()) return fail(r, kPathNotFound);
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (flags & O_CREAT) changing("create");
    // Without O_NONBLOCK, opening a named pipe waits for its other end.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    // Saved at once, because later calls may overwrite errno. After a successful open the value
    // means nothing until the checks below set it, to 0 if the file is usable.
    int err = errno;
    struct stat st {};
    if (fd >= 0) {
        if (::fstat(fd, &st) != 0) {
            err = errno;
        } else if (!S_ISREG(st.st_mode)) {
            err = S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
        } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            err = errno;
        } else {
            err = 0;
        }
        if (err != 0) ::close(fd);
    }
    // A failed open for writing is reported at once. A failed open for reading is merely
    // remembered in last_open_failure_, which the next successful host open clears.
    if (err != 0) {
        if (writing)
            report("cannot write", path, err);
        else
            last_open_failure_ = failure_line("cannot open", path, err);
        // A directory is there but refuses; anything else that is no regular
        // file (a pipe, a device) counts as no file at all.
        if (err == EISDIR) return fail(r, kAccessDenied);
        return fail(r, err == kNotRegular ? uint16_t(kFileNotFound) : open_error(path, err));
    }
    last_open_failure_.clear();
    if (!writing) last_opened_ = absolute_path(path);
    auto f = std::make_shared<OpenFile>();
    f->fd = fd;
    f->path = path;
    handles_[h] = std::move(f);
    r.ax = uint16_t(h);
}

void Dos::file_close(Regs& r) {
    if (!file(r.bx)) return fail(r, kInvalidHandle);
    handles_[r.bx].reset();
}

// Reads at the object's own position with pread, so the descriptor's offset plays no part and
// duplicated handles move together. At or past the end AX is 0 without an error; Aux and Printer
// also give 0. CX is not limited here, so io_buffer_ must hold at least 65535 bytes.
void Dos::file_read(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail(r, kInvalidHandle);
    size_t got = 0;
    if (f->device == Device::File) {
        const ssize_t n = f->memory ? f->memory->pread(io_buffer_.data(), r.cx, f->position)
                                    : ::pread(f->fd, io_buffer_.data(), r.cx, off_t(f->position));
        if (n < 0) return fail(r, kAccessDenied);
        got = size_t(n);
        f->position += uint32_t(got);
    } else if (f->device == Device::Console) {
        // The console delivers what has been typed, at least one key.
        Keyboard& kb = machine_.keyboard();
        while (got < r.cx) {
            // The first key is waited for, further ones are taken while they are ready: with CX =
            // 80 and three keys typed, the read returns 3.
            if (got > 0 && !kb.has_char()) break;
            io_buffer_[got++] = wait_key(true);
        }
    }
    machine_.memory().write_block(linear(r.ds, r.dx), io_buffer_.data(), got);
    r.ax = uint16_t(got);
}

void Dos::file_write(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail(r, kInvalidHandle);
    machine_.memory().read_block(linear(r.ds, r.dx), io_buffer_.data(), r.cx);
    switch (f->device) {
    case Device::Console:
        for (size_t i = 0; i < r.cx; ++i) console_out(io_buffer_[i]);
        r.ax = r.cx;
        return;
    case Device::Aux:
    case Device::Printer: r.ax = r.cx; return;
    case Device::File: break;
    }
    changing("write");
    if (r.cx == 0) {
        // A write of nothing sets the file's end at the position.
        const int cut = f->memory ? f->memory->ftruncate(f->position) : ::ftruncate(f->fd, off_t(f->position));
        if (cut != 0) {
            if (!f->memory) report("cannot write", f->path, errno);
            return fail(r, kAccessDenied);
        }
        r.ax = 0;
        return;
    }
    size_t count = r.cx;
    // The sum is made in 64 bits so that it cannot wrap. At position 7FFFFFF0h a write of 100h
    // bytes is cut to 0Fh; at the limit or beyond, count is 0 and the loop does not run.
    if (uint64_t(f->position) + count > kVolumeFileLimit)
        count = f->position >= kVolumeFileLimit ? 0 : size_t(kVolumeFileLimit - f->position);
    size_t done = 0;
    // The host may take fewer bytes than asked, so the rest is offered again from where it
    // stopped.
    while (done < count) {
        const ssize_t n = f->memory
                              ? f->memory->pwrite(io_buffer_.data() + done, count - done, f->position + uint32_t(done))
                              : ::pwrite(f->fd, io_buffer_.data() + done, count - done, off_t(f->position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!f->reported) report("cannot write", f->path, errno);
            f->reported = true;
            if (done == 0 && errno != ENOSPC && errno != EFBIG) return fail(r, kAccessDenied);
            break;  // a full disk writes short, without an error
        }
        done += size_t(n);
    }
    // Here the limit cut the write and the host refused nothing, so the report names a full disk.
    // The program learns of it by AX being less than CX.
    if (count < r.cx && done == count && !f->reported) {
        report("cannot write", f->path, ENOSPC);
        f->reported = true;
    }
    f->position += uint32_t(done);
    r.ax = uint16_t(done);
}

// Moves the position without touching the file, so a seek past the end succeeds. From the end of a
// 1000-byte file, CX:DX = FFFF:FFE8h (-24) gives 976, returned as DX = 0, AX = 03D0h.
void Dos::file_seek(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail(r, kInvalidHandle);
    const uint32_t offset = (uint32_t(r.cx) << 16) | r.dx;
    uint32_t from = 0;
    switch (r.al()) {
    case 0: from = 0; break;
    case 1: from = f->position; break;
    case 2: {
        struct stat st {};
        if (f->memory)
            from = f->memory->size();
        else if (f->device == Device::File && ::fstat(f->fd, &st) == 0)
            from = uint32_t(st.st_size);
        break;
    }
    default: return fail(r, kInvalidFunction);
    }
    // 32-bit arithmetic: a negative offset counts back from the origin, and
    // a position before the start wraps as DOS keeps it (reads give 0 there).
    if (f->device == Device::File) f->position = from + offset;
    r.dx = uint16_t(f->position >> 16);
    r.ax = uint16_t(f->position);
}

void Dos::file_ioctl(Regs& r) {
    const uint8_t sub = r.al();
    // This and 09h name a drive in BL, so they must be answered before BX is taken for a handle.
    if (sub == 0x08) {  // removable media? drive BL: fixed
        r.ax = 1;
        return;
    }
    if (sub == 0x09) {  // drive remote? no
        r.dx = 0;
        return;
    }
    OpenFile* f = file(r.bx);
    // Covers the subfunctions that work on a handle. The cases below use f without a test of their
    // own, so a new one that needs it has to be added to this condition.
    if (sub <= 0x07 || sub == 0x0A) {
        if (!f) return fail(r, kInvalidHandle);
    }
    switch (sub) {
    case 0x00: {
        uint16_t info = kFileInfoDriveC;
        if (f->device == Device::Console) info = kConsoleInfo;
        if (f->device == Device::Aux) info = kAuxInfo;
        if (f->device == Device::Printer) info = kPrinterInfo;
        r.dx = info;
        r.ax = info;
        return;
    }
    case 0x01:
        if (f->device == Device::File) return fail(r, kInvalidFunction);
        return;
    // Input status: a file is ready until its position reaches the end, the console when a key is
    // waiting. Aux and Printer are never ready.
    case 0x06: {
        bool ready = false;
        if (f->memory) {
            ready = f->position < f->memory->size();
        } else if (f->device == Device::File) {
            struct stat st {};
            ready = ::fstat(f->fd, &st) == 0 && f->position < uint64_t(st.st_size);
        } else if (f->device == Device::Console) {
            ready = machine_.keyboard().has_char();
        }
        r.set_al(ready ? 0xFF : 0x00);
        return;
    }
    case 0x07: r.set_al(0xFF); return;
    case 0x0A: r.dx = f->device == Device::File ? 0x0000 : 0x8000; return;
    default: return fail(r, kInvalidFunction);
    }
}

void Dos::file_dup(Regs& r) {
    if (!file(r.bx)) return fail(r, kInvalidHandle);
    const int h = free_handle();
    if (h < 0) return fail(r, kTooManyOpenFiles);
    handles_[h] = handles_[r.bx];
    r.ax = uint16_t(h);
}

void Dos::file_force_dup(Regs& r) {
    if (!file(r.bx) || r.cx >= kHandleCount) return fail(r, kInvalidHandle);
    // Whatever CX held before is dropped first, and its file closes if no other handle shares it.
    // This is how a program redirects a standard handle.
    handles_[r.cx] = handles_[r.bx];
}

void Dos::file_time(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail(r, kInvalidHandle);
    if (r.al() > 1) return fail(r, kInvalidFunction);
    if (f->device != Device::File) {
        if (r.al() == 0) r.cx = r.dx = 0;
        return;
    }
    // The memory file keeps the two DOS words themselves, so they come back exactly as set, with
    // no time zone or calendar in between.
    if (f->memory) {
        MemoryFile& m = f->memory->file();
        if (r.al() == 0) r.cx = m.time, r.dx = m.date;
        if (r.al() == 1) m.time = r.cx, m.date = r.dx;
        return;
    }
    if (r.al() == 0) {
        struct stat st {};
        if (::fstat(f->fd, &st) != 0) return fail(r, kAccessDenied);
        std::tm tm{};
        const std::time_t t = st.st_mtime;
        localtime_r(&t, &tm);
        // DOS dates begin in 1980; an earlier host time would make the year field negative, so it
        // becomes 1 January 1980, 00:00.
        if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
        // Seconds are kept in steps of two: 13:45:30 packs to 6DAFh. In the date word years count
        // from 1980, so 7 March 1995 packs to 1E67h.
        r.cx = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        r.dx = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
        return;
    }
    std::tm tm{};
    tm.tm_sec = (r.cx & 0x1F) * 2;
    tm.tm_min = (r.cx >> 5) & 0x3F;
    tm.tm_hour = r.cx >> 11;
    tm.tm_mday = r.dx & 0x1F;
    tm.tm_mon = ((r.dx >> 5) & 0x0F) - 1;
    tm.tm_year = (r.dx >> 9) + 80;
    // Lets mktime decide whether summer time applied on that date. It also carries fields out of
    // range over: a date word of 0 becomes 30 November 1979, which then reads back as 1 January
    // 1980.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const struct timespec times[2] = {{t, 0}, {t, 0}};  // access and modification
    if (::futimens(f->fd, times) != 0) return fail(r, kAccessDenied);
}

void Dos::file_lock(Regs& r) {
    // One program runs at a time: locks never conflict.
    OpenFile* f = file(r.bx);
    if (!f) return fail(r, kInvalidHandle);
    if (r.al() > 1) return fail(r, kInvalidFunction);
}

void Dos::file_delete(Regs& r) {
    changing("delete");
    if (MemoryVolume* volume = machine_.config().memory_volume)
        return fail_unless(r, volume->unlink(read_path(r.ds, r.dx)));
    const std::string path = host_path(read_path(r.ds, r.dx));
    struct stat st {};
    if (path.empty()) return fail(r, kPathNotFound);
    // Deleting what is not there is usual (a file about to be made anew) and
    // no failure to report, also where a read-only volume would refuse it.
    if (::stat(path.c_str(), &st) != 0) return fail(r, open_error(path, errno));
    // stat() follows symbolic links, so a link to a regular file passes, and unlink() then removes
    // the link, not its target.
    if (!S_ISREG(st.st_mode)) return fail(r, kAccessDenied);
    if (::unlink(path.c_str()) != 0) {
        if (errno != ENOENT) report("cannot delete", path, errno);
        return fail(r, open_error(path, errno));
    }
}

void Dos::file_rename(Regs& r) {
    changing("rename");
    if (MemoryVolume* volume = machine_.config().memory_volume)
        return fail_unless(r, volume->rename(read_path(r.ds, r.dx), read_path(r.es, r.di)));
    const std::string from = host_path(read_path(r.ds, r.dx));
    const std::string to = host_path(read_path(r.es, r.di));
    if (from.empty() || to.empty()) return fail(r, kPathNotFound);
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return fail(r, open_error(from, errno));
    if (!S_ISREG(st.st_mode)) return fail(r, kAccessDenied);
    // As on DOS, an existing target is not replaced: delete it first.
    if (::lstat(to.c_str(), &st) == 0) return fail(r, kAccessDenied);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        report("cannot rename " + absolute_path(from) + " to", to, errno);
        return fail(r, open_error(to, errno));
    }
}

}  // namespace pc98
