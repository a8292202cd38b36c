/*
 * Builds the whole PNG in memory: pixels become rows of RGB bytes, each behind a filter byte, the
 * rows are wrapped in a zlib stream, and chunk() frames the header, stream and end mark after the
 * signature.
 */
#include "host/monitor/png_stored.h"

#include <algorithm>
#include <string_view>

#include "host/monitor/crc32_fold.h"

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kFilterNone = 0;
// zlib header: deflate with a 32 KB window, no preset dictionary, and the
// check bits that make the pair a multiple of 31.
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr size_t kStoredBlockMost = 65535;
constexpr uint32_t kAdlerModulus = 65521;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the data alone while the CRC covers type and data, so `from` is taken after
// the length is out.
void chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    const size_t from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32_fast(0, out.data() + from, out.size() - from));
}

// Reducing at each byte keeps both sums below the modulus, so neither overflows. The single byte 1
// gives a = 2, b = 2, hence 0x00020002.
uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return b << 16 | a;
}

}  // namespace

std::vector<uint8_t> png_stored(const uint32_t* pixels, int width, int height) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(kFilterNone);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    }
    std::vector<uint8_t> z(std::begin(kZlibHeader), std::end(kZlibHeader));
    // 70000 bytes make blocks of 65535 and 4465. The `at == 0` case gives an empty image its one
    // final block.
    for (size_t at = 0; at < raw.size() || at == 0; at += kStoredBlockMost) {
        const size_t n = std::min(kStoredBlockMost, raw.size() - at);
        const bool last = at + n >= raw.size();
        // Final flag, then the length and its complement, low byte first: a last block of 4465
        // (0x1171) starts 01 71 11 8E EE.
        z.insert(z.end(), {uint8_t(last ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        if (last) break;
    }
    // Taken over the rows with their filter bytes, not over the block headers; high byte first,
    // unlike the block lengths.
    put32(z, adler32(raw));

    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {kBitDepth, kColourRgb, 0, 0, 0});  // deflate, adaptive filters, no interlace
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}
