#pragma once
// The --trace file: every line the program writes to the debug port, flushed
// at once so that a reader following the file sees each frame as it ends.
#include <cstdio>
#include <string>

#include "machine/machine.h"

class TraceFile {
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile();

    // Opens `path` for writing and attaches it to the machine's debug port.
    // False (and nothing attached) when the file cannot be written.
    bool attach(pc98::Machine& machine, const std::string& path);

private:
    std::FILE* file_ = nullptr;
};
