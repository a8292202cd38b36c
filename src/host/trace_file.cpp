#include "host/trace_file.h"

#include "machine/debug_port.h"

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

bool TraceFile::attach(pc98::Machine& machine, const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    machine.debug_port().set_sink([f = file_](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    });
    return true;
}
