#include "host/monitor/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/monitor/crc32_fold.h"
#include "host/monitor/output_file.h"
#include "machine/debug_port.h"

namespace {
// The first word of the line that ends a race.
constexpr std::string_view kRaceEndLine = "end ";
}  // namespace

TraceFile::~TraceFile() {
    if (machine_) machine_->debug_port().set_sink(nullptr);
    if (!file_) return;
    if (!failed_) write_out();
    std::fclose(file_);
}

uint32_t TraceFile::draw_page_crc(const pc98::GraphicsVram& vram) { return page_crc(vram, vram.draw_page()); }

// The race writes its frame line as the last step of the frame, after the
// cars are drawn and before the next frame flips the pages, so the draw page
// at that moment holds the frame the line describes.
template <typename PageCrc>
void TraceFile::append_file_line(std::string& out, std::string_view line, PageCrc&& draw_page_crc) {
    out.append(line);
    if (line.rfind("frame ", 0) != 0) return;
    constexpr char kHex[] = "0123456789ABCDEF";
    const uint32_t crc = draw_page_crc();
    char field[] = " page=XXXXXXXX";
    char* digit = field + sizeof(field) - 2;
    for (int k = 0; k < 8; ++k, --digit) *digit = kHex[(crc >> (4 * k)) & 0xF];
    out.append(field, sizeof(field) - 1);
}

std::string TraceFile::file_line(std::string_view line, const pc98::GraphicsVram& vram) {
    std::string out;
    append_file_line(out, line, [&vram] { return draw_page_crc(vram); });
    return out;
}

void TraceFile::fail(int err) {
    std::fprintf(stderr, "zoltrax: --trace: %s\n", output_error(path_, err).c_str());
    failed_ = true;
    cut();
}

int TraceFile::cut() {
    if (held_ < 0) return 0;
    // Where the stream's writes have reached: this run's length.
    const off_t reached = ::lseek(::fileno(file_), 0, SEEK_CUR);
    if (reached < 0) return errno;
    if (reached < held_ && ::ftruncate(::fileno(file_), reached) != 0) return errno;
    held_ = reached;
    return 0;
}

int TraceFile::write_out() { return std::fflush(file_) != 0 ? errno : cut(); }

bool TraceFile::attach(pc98::Machine& machine, const std::string& path, std::string& error) {
    file_ = open_output_stream_over(path, error);
    if (!file_) return false;
    path_ = path;
    struct stat st {};
    const bool regular = ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
    if (regular) held_ = st.st_size;
    // A buffer that cannot be had leaves the C library's own: slower, no less right.
    if (regular) buffer_output_file(file_, block_, kBlockBytes);
    machine_ = &machine;
    page_crc_ = std::make_unique<LinewisePageCrc>();
    // One buffer for every line, so a line costs one copy. A write that
    // fails is said once and ends the trace; the run goes on.
    machine.debug_port().set_sink(
        [this, &machine, regular, crc = page_crc_.get(), buffer = std::string()](std::string_view text) mutable {
            if (failed_) return;
            buffer.clear();
            const pc98::GraphicsVram& vram = machine.vram();
            append_file_line(buffer, text, [&] { return crc->crc(vram, vram.draw_page()); });
            buffer.push_back('\n');
            // A race's end line goes out at once, so that the file holds every
            // race that has ended while the program runs on to the next.
            if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) return fail(errno);
            if (!regular) {
                if (std::fflush(file_) != 0) fail(errno);
            } else if (text.rfind(kRaceEndLine, 0) == 0) {
                if (const int err = write_out()) fail(err);
            }
        });
    return true;
}

bool TraceFile::finish() {
    if (file_ && !failed_)
        if (const int err = write_out()) fail(err);
    return !failed_;
}
