#pragma once
// Little-endian byte images written to files.
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void put_u8(Bytes& b, unsigned v) { b.push_back(uint8_t(v)); }
inline void put_u16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

// Writes the bytes; throws when the file cannot be written.
void write_bytes(const std::string& path, const Bytes& bytes);
void write_bytes(const std::string& path, const void* data, size_t size);
