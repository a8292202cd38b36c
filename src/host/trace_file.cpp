#include "host/trace_file.h"

#include <cerrno>
#include <cstring>

#include "host/crc32_fold.h"
#include "host/host_stop.h"
#include "machine/debug_port.h"

TraceFile::~TraceFile() {
    if (machine_) machine_->debug_port().set_sink(nullptr);
    if (file_) std::fclose(file_);
}

uint32_t TraceFile::draw_page_crc(const pc98::GraphicsVram& vram) {
    uint32_t crc = 0;
    for (int p = 0; p < pc98::GraphicsVram::kPlanes; ++p)
        crc = crc32_fast(crc, vram.plane(vram.draw_page(), p), pc98::GraphicsVram::kPlaneBytes);
    return crc;
}

// The race writes its frame line as the last step of the frame, after the
// cars are drawn and before the next frame flips the pages, so the draw page
// at that moment holds the frame the line describes.
std::string TraceFile::file_line(std::string_view line, const pc98::GraphicsVram& vram) {
    std::string out(line);
    if (line.rfind("frame ", 0) == 0) {
        char field[16];
        std::snprintf(field, sizeof field, " page=%08X", unsigned(draw_page_crc(vram)));
        out += field;
    }
    return out;
}

bool TraceFile::attach(pc98::Machine& machine, const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    machine_ = &machine;
    machine.debug_port().set_sink([f = file_, &machine, path](std::string_view text) {
        const std::string line = file_line(text, machine.vram()) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fflush(f) != 0) {
            std::fprintf(stderr, "zoltrax: --trace: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            throw HostStop{2};
        }
    });
    return true;
}
