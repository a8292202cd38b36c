/*
 * Replaces a file's contents with a block of bytes, kept unchanged by binary mode.
 */
#include "byte_file.h"

#include <fstream>
#include <stdexcept>

void write_bytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // A failed open is caught here too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void write_bytes(const std::string& path, const Bytes& bytes) { write_bytes(path, bytes.data(), bytes.size()); }
