#pragma once
// The --trace file: every line the program writes to the debug port. A pipe,
// a terminal or a device gets each line at once, so that a reader following
// it sees each frame as it ends; a regular file gets them in blocks, written
// when a block fills, when a race ends and when the run ends (finish()).
// A file the last run left is written over from its start and cut to what
// this run wrote when a race ends and when the run ends: cutting it to
// nothing at the start made the system drop its pages and, on ext4, write
// the new file out at its close.
// Each frame line gets a checksum of the graphics page just drawn, so that
// a change in what the race draws shows in the trace as well as a change in
// how the cars move; the attached file's are put together from the lines
// that changed since the page's last one.
#include <sys/types.h>
#include <cstdint>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/monitor/page_crc.h"
#include "machine/machine.h"

class TraceFile {
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    // Detaches from the debug port and closes the file.
    ~TraceFile();

    // Opens `path` for writing and attaches it to the machine's debug port,
    // which must outlive this object. False (and nothing attached, `error`
    // set) when the file cannot be opened or is a pipe nobody reads; a line
    // that cannot be written later is said on standard error and ends the
    // trace, not the run (failed()).
    bool attach(pc98::Machine& machine, const std::string& path, std::string& error);
    // Writes the lines still held; false, said on standard error, when they
    // or an earlier line could not be written.
    bool finish();
    // Whether a line could not be written.
    bool failed() const { return failed_; }

    // CRC-32 of the four planes of the draw page (port A6h), plane 0 first.
    static uint32_t draw_page_crc(const pc98::GraphicsVram& vram);

    // `line` as the file holds it, without its line feed: a frame line gets
    // " page=XXXXXXXX", the draw page's checksum in eight upper-case hex digits.
    static std::string file_line(std::string_view line, const pc98::GraphicsVram& vram);

private:
    // The lines held for a regular file before they are written.
    static constexpr size_t kBlockBytes = 64 * 1024;

    // Says that the trace could not be written (errno value `err`) and ends
    // it, the file cut to what reached it.
    void fail(int err);
    // A regular file cut to what has reached it, where it holds more; 0, or
    // the errno value of what failed.
    int cut();
    // The held lines handed to the system, then cut(); 0 or an errno value.
    int write_out();
    // file_line(line, vram) appended to `out`, the checksum from draw_page_crc().
    template <typename PageCrc>
    static void append_file_line(std::string& out, std::string_view line, PageCrc&& draw_page_crc);

    std::unique_ptr<char[]> block_;  // a regular file's buffer, closed with the file
    std::FILE* file_ = nullptr;
    // A regular file's length as the system holds it (-1: not a regular file).
    off_t held_ = -1;
    std::string path_;
    // The attached file's checksums, line by line.
    std::unique_ptr<LinewisePageCrc> page_crc_;
    pc98::Machine* machine_ = nullptr;
    bool failed_ = false;
};
