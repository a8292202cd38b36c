// DOS handle functions over the file store.
#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "code_page.h"
#include "dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace pc98 {

namespace {
// The most of a path the DOS reads; a longer one is cut there.
constexpr size_t kPathLimit = 4096;

// A FAT volume holds files below 2 GiB; writes beyond act as a full disk.
constexpr uint64_t kFatFileLimit = 0x7FFFFFFFu;

enum class Device : uint8_t { File, Console, Aux, Printer };

// IOCTL device information words.
constexpr uint16_t kConsoleInfo = 0x80D3;
constexpr uint16_t kAuxInfo = 0x80C0;
constexpr uint16_t kPrinterInfo = 0x80A0;
constexpr uint16_t kFileInfoDriveC = 0x0002;

void fail_unless(Regs& r, uint16_t code) {
    if (code != 0) fail_call(r, code);
}

std::string reason_text(int reason) { return reason == kNotRegular ? "not a regular file" : std::strerror(reason); }
}  // namespace

// One open file of the system file table; handles made by 45h/46h share it,
// and with it the file position.
struct Dos::OpenFile {
    Device device = Device::File;
    std::unique_ptr<StoreFile> file;  // for Device::File
    std::string path;                 // as the store took it, for reports
    bool reported = false;            // one failed write said per open file is enough
    bool standard_error = false;      // the console as the standard error handle opened it
    uint32_t position = 0;            // DOS keeps a 32-bit position, seeks never fail
};

void Dos::open_standard_handles() {
    auto dev = [](Device d) {
        auto f = std::make_shared<OpenFile>();
        f->device = d;
        return f;
    };
    handles_[0] = handles_[1] = dev(Device::Console);
    handles_[2] = dev(Device::Console);
    handles_[2]->standard_error = true;
    handles_[3] = dev(Device::Aux);
    handles_[4] = dev(Device::Printer);
}

std::string Dos::read_path(uint16_t seg, uint16_t off) const {
    const uint32_t start = linear(seg, off);
    // The longest path taken whole in plain RAM is found in place; else the
    // path is read byte by byte, through the windows and the address
    // space's end.
    if (!config_.buffered_transfers && Memory::plain_ram(start, kPathLimit)) {
        const char* in_place = reinterpret_cast<const char*>(machine_.memory().ram(start));
        return std::string(in_place, strnlen(in_place, kPathLimit));
    }
    std::string s;
    const Memory& m = machine_.memory();
    for (uint32_t at = start; s.size() < kPathLimit; at = (at + 1) & (Memory::kSize - 1)) {
        const uint8_t c = m.read8(at);
        if (c == 0) break;
        s.push_back(char(c));
    }
    return s;
}

std::string Dos::host_like(const std::string& dos_path) {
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
    return p;
}

std::string Dos::store_path(const std::string& dos_path) const {
    std::string p = host_like(dos_path);
    if (!p.empty() && !config_.program_image.empty() && p == program_store_path_) return config_.program_image;
    return p;
}

const std::string& Dos::program_file() const {
    return config_.program_image.empty() ? program_store_path_ : config_.program_image;
}

void Dos::changing_path(const std::string& path) {
    if (path == program_file()) kept_program_.reset();
}

Dos::OpenFile* Dos::file(uint16_t handle) const {
    if (handle >= kHandleCount) return nullptr;
    return handles_[handle].get();
}

int Dos::free_handle() const {
    for (int h = 0; h < kHandleCount; ++h)
        if (!handles_[h]) return h;
    return -1;
}

// "WHAT PATH: REASON".
std::string Dos::failure_line(const std::string& what, const std::string& path, int reason) const {
    return what + " " + store_.where(path) + ": " + reason_text(reason);
}

std::string Dos::last_open_failure() const {
    return failed_open_path_.empty() ? std::string()
                                     : failure_line("cannot open", failed_open_path_, failed_open_reason_);
}

std::string Dos::last_opened() const { return opened_path_.empty() ? std::string() : store_.where(opened_path_); }

void Dos::report(const std::string& what, const std::string& path, int reason) const {
    if (failure_sink_) failure_sink_(failure_line(what, path, reason));
}

void Dos::changing(const char* call) const {
    if (change_hook_) change_hook_(call);
}

void Dos::file_create(Regs& r) { file_open_flags(r, O_RDWR | O_CREAT | O_TRUNC); }

// Fails with "file exists" when anything stands under the name, a link
// (even to nothing) included: the file is always one made here and now.
void Dos::file_create_new(Regs& r) { file_open_flags(r, O_RDWR | O_CREAT | O_EXCL); }

void Dos::file_open(Regs& r) {
    static constexpr int kModes[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    const uint8_t access = r.al() & 0x07;
    if (access > 2) return fail_call(r, DosError::kInvalidAccess);
    file_open_flags(r, kModes[access]);
}

void Dos::file_open_flags(Regs& r, int flags) {
    const int h = free_handle();
    if (h < 0) return fail_call(r, DosError::kTooManyOpenFiles);
    const std::string path = store_path(read_path(r.ds, r.dx));
    if (path.empty()) return fail_call(r, DosError::kPathNotFound);
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (flags & O_CREAT) changing("create");
    const bool program = flags == O_RDONLY && path == program_file();
    std::unique_ptr<StoreFile> opened;
    if (program && kept_program_) {
        opened = kept_program_->reader();
    } else {
        if (flags != O_RDONLY) changing_path(path);
        StoreError error;
        opened = store_.open(path, flags, error);
        if (!opened) {
            if (writing) {
                report("cannot write", path, error.reason);
            } else {
                failed_open_path_ = path;
                failed_open_reason_ = error.reason;
            }
            return fail_call(r, error.code);
        }
        if (program) {
            kept_program_ = std::make_unique<KeptFile>(std::move(opened));
            opened = kept_program_->reader();
        }
    }
    failed_open_path_.clear();
    if (!writing) opened_path_ = path;
    std::shared_ptr<OpenFile> f = closed_file();
    f->file = std::move(opened);
    f->path = path;
    handles_[h] = std::move(f);
    r.ax = uint16_t(h);
}

std::shared_ptr<Dos::OpenFile> Dos::closed_file() {
    if (closed_files_.empty()) return std::make_shared<OpenFile>();
    std::shared_ptr<OpenFile> f = std::move(closed_files_.back());
    closed_files_.pop_back();
    return f;
}

void Dos::file_close(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    std::shared_ptr<OpenFile>& held = handles_[r.bx];
    if (f->device == Device::File && held.use_count() == 1 && closed_files_.size() < kHandleCount) {
        f->file.reset();
        f->reported = false;
        f->position = 0;
        closed_files_.push_back(std::move(held));
    }
    held.reset();
}

// Where a transfer of n bytes at `lin` can meet the file directly: its
// plain RAM, else null (the bytes go through the DOS's buffer).
uint8_t* Dos::direct_ram(uint32_t lin, size_t n) const {
    if (config_.buffered_transfers || !Memory::plain_ram(lin, n)) return nullptr;
    return machine_.memory().ram(lin);
}

void Dos::file_read(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    const uint32_t lin = linear(r.ds, r.dx);
    size_t got = 0;
    if (f->device == Device::File) {
        uint8_t* direct = direct_ram(lin, r.cx);
        const ssize_t n = f->file->read_at(direct ? direct : io_buffer_.get(), r.cx, f->position);
        if (n < 0) return fail_call(r, DosError::kAccessDenied);
        got = size_t(n);
        f->position += uint32_t(got);
        r.ax = uint16_t(got);
        if (direct) return;
    } else if (f->device == Device::Console) {
        // The console delivers what has been typed, at least one key.
        Keyboard& kb = machine_.keyboard();
        while (got < r.cx) {
            if (got > 0 && !kb.has_char()) break;
            io_buffer_[got++] = wait_key(true);
        }
    }
    machine_.memory().write_block(lin, io_buffer_.get(), got);
    r.ax = uint16_t(got);
}

void Dos::file_write(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    const uint32_t lin = linear(r.ds, r.dx);
    // The console's output may land in text VRAM, so it always takes a copy.
    const uint8_t* src = f->device == Device::File ? direct_ram(lin, r.cx) : nullptr;
    if (!src) {
        machine_.memory().read_block(lin, io_buffer_.get(), r.cx);
        src = io_buffer_.get();
    }
    switch (f->device) {
    case Device::Console:
        if (f->standard_error && failure_sink_) {
            for (size_t i = 0; i < r.cx; ++i) {
                const char c = char(src[i]);
                if (c == '\n') {
                    failure_sink_(error_line_);
                    error_line_.clear();
                } else if (c != '\r') {
                    error_line_.push_back(c);
                }
            }
        } else {
            for (size_t i = 0; i < r.cx; ++i) console_.out(src[i]);
        }
        r.ax = r.cx;
        return;
    case Device::Aux:
    case Device::Printer: r.ax = r.cx; return;
    case Device::File: break;
    }
    changing("write");
    if (r.cx == 0) return file_truncate(r, *f);
    size_t count = r.cx;
    if (uint64_t(f->position) + count > kFatFileLimit)
        count = f->position >= kFatFileLimit ? 0 : size_t(kFatFileLimit - f->position);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = f->file->write_at(src + done, count - done, f->position + uint32_t(done));
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (!f->reported) report("cannot write", f->path, err);
            f->reported = true;
            if (done == 0 && err != ENOSPC && err != EFBIG) return fail_call(r, DosError::kAccessDenied);
            break;  // a full disk writes short, without an error
        }
        done += size_t(n);
    }
    if (count < r.cx && done == count && !f->reported) {
        report("cannot write", f->path, ENOSPC);
        f->reported = true;
    }
    f->position += uint32_t(done);
    r.ax = uint16_t(done);
}

// A write of nothing sets the file's end at the position.
void Dos::file_truncate(Regs& r, OpenFile& f) {
    if (f.file->truncate(f.position) != 0) {
        report("cannot write", f.path, errno);
        return fail_call(r, DosError::kAccessDenied);
    }
    r.ax = 0;
}

void Dos::file_seek(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    const uint32_t offset = (uint32_t(r.cx) << 16) | r.dx;
    uint32_t from = 0;
    switch (r.al()) {
    case 0: from = 0; break;
    case 1: from = f->position; break;
    case 2:
        if (f->device == Device::File) from = uint32_t(f->file->size());
        break;
    default: return fail_call(r, DosError::kInvalidFunction);
    }
    // 32-bit arithmetic: a negative offset counts back from the origin, and
    // a position before the start wraps as DOS keeps it (reads give 0 there).
    if (f->device == Device::File) f->position = from + offset;
    r.dx = uint16_t(f->position >> 16);
    r.ax = uint16_t(f->position);
}

void Dos::file_ioctl(Regs& r) {
    const uint8_t sub = r.al();
    if (sub == 0x08) {  // removable media? drive BL: fixed
        r.ax = 1;
        return;
    }
    if (sub == 0x09) {  // drive remote? no
        r.dx = 0;
        return;
    }
    OpenFile* f = file(r.bx);
    if (sub <= 0x07 || sub == 0x0A) {
        if (!f) return fail_call(r, DosError::kInvalidHandle);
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
        if (f->device == Device::File) return fail_call(r, DosError::kInvalidFunction);
        return;
    case 0x06: {
        bool ready = false;
        if (f->device == Device::File)
            ready = f->position < f->file->size();
        else if (f->device == Device::Console)
            ready = machine_.keyboard().has_char();
        r.set_al(ready ? 0xFF : 0x00);
        return;
    }
    case 0x07: r.set_al(0xFF); return;
    case 0x0A: r.dx = f->device == Device::File ? 0x0000 : 0x8000; return;
    default: return fail_call(r, DosError::kInvalidFunction);
    }
}

void Dos::file_dup(Regs& r) {
    if (!file(r.bx)) return fail_call(r, DosError::kInvalidHandle);
    const int h = free_handle();
    if (h < 0) return fail_call(r, DosError::kTooManyOpenFiles);
    handles_[h] = handles_[r.bx];
    r.ax = uint16_t(h);
}

void Dos::file_force_dup(Regs& r) {
    if (!file(r.bx) || r.cx >= kHandleCount) return fail_call(r, DosError::kInvalidHandle);
    handles_[r.cx] = handles_[r.bx];
}

void Dos::file_time(Regs& r) {
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    if (r.al() > 1) return fail_call(r, DosError::kInvalidFunction);
    if (f->device != Device::File) {
        if (r.al() == 0) r.cx = r.dx = 0;
        return;
    }
    if (r.al() == 1) {
        if (!f->file->set_stamp(DosStamp{r.cx, r.dx})) fail_call(r, DosError::kAccessDenied);
        return;
    }
    const std::optional<DosStamp> stamp = f->file->stamp();
    if (!stamp) return fail_call(r, DosError::kAccessDenied);
    r.cx = stamp->time;
    r.dx = stamp->date;
}

void Dos::file_lock(Regs& r) {
    // One program runs at a time: locks never conflict.
    OpenFile* f = file(r.bx);
    if (!f) return fail_call(r, DosError::kInvalidHandle);
    if (r.al() > 1) return fail_call(r, DosError::kInvalidFunction);
}

void Dos::file_delete(Regs& r) {
    changing("delete");
    const std::string path = store_path(read_path(r.ds, r.dx));
    if (path.empty()) return fail_call(r, DosError::kPathNotFound);
    changing_path(path);
    const StoreError error = store_.remove(path);
    if (error.reason != 0) report("cannot delete", path, error.reason);
    fail_unless(r, error.code);
}

void Dos::file_rename(Regs& r) {
    changing("rename");
    const std::string from = store_path(read_path(r.ds, r.dx));
    const std::string to = store_path(read_path(r.es, r.di));
    if (from.empty() || to.empty()) return fail_call(r, DosError::kPathNotFound);
    changing_path(from);
    changing_path(to);
    const StoreError error = store_.rename(from, to);
    if (error.reason != 0) report("cannot rename " + store_.where(from) + " to", to, error.reason);
    fail_unless(r, error.code);
}

}  // namespace pc98
