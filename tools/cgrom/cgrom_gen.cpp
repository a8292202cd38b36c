// Builds the character generator ROM from a unifont .hex file: 256 half-width
// 8 x 16 glyphs in the PC-98 character set and the JIS X 0208 16 x 16 glyphs,
// JIS codes taken to Unicode through iconv's EUC-JP. Writes a C++ source with
// the tables declared in machine/cg_rom.h.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct HexGlyph {
    int width = 0;               // 8 or 16
    std::vector<uint8_t> bytes;  // 16 rows of width / 8 bytes
};

using Font = std::unordered_map<uint32_t, HexGlyph>;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool load_font(const char* path, Font& font) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string data = line.substr(colon + 1);
        if (data.size() != 32 && data.size() != 64) continue;
        HexGlyph g;
        g.width = data.size() == 32 ? 8 : 16;
        bool ok = true;
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const int h = hex_digit(data[i]), l = hex_digit(data[i + 1]);
            if (h < 0 || l < 0) ok = false;
            g.bytes.push_back(uint8_t(h * 16 + l));
        }
        if (ok) font[uint32_t(std::stoul(line.substr(0, colon), nullptr, 16))] = std::move(g);
    }
    return true;
}

// PC-98 half-width codes 80h-9Fh and E0h-F0h: block elements, line and corner
// pieces, card suits and diagonals.
constexpr uint16_t kGraphics80[32] = {
    0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588, 0x258F, 0x258E, 0x258D,
    0x258C, 0x258B, 0x258A, 0x2589, 0x253C, 0x2534, 0x252C, 0x2524, 0x251C, 0x2594, 0x2500,
    0x2502, 0x2595, 0x250C, 0x2510, 0x2514, 0x2518, 0x256D, 0x256E, 0x2570, 0x256F,
};
constexpr uint16_t kGraphicsE0[17] = {
    0x2550, 0x255E, 0x256A, 0x2561, 0x25E2, 0x25E3, 0x25E5, 0x25E4, 0x2660,
    0x2665, 0x2666, 0x2663, 0x25CF, 0x25CB, 0x2571, 0x2572, 0x2573,
};

uint32_t half_width_code_point(int c) {
    if (c == 0x5C) return 0xA5;  // the yen sign stands where ASCII has the backslash
    if (c >= 0x20 && c <= 0x7E) return uint32_t(c);
    if (c >= 0x80 && c <= 0x9F) return kGraphics80[c - 0x80];
    if (c >= 0xA1 && c <= 0xDF) return uint32_t(0xFF61 + (c - 0xA1));
    if (c >= 0xE0 && c <= 0xF0) return kGraphicsE0[c - 0xE0];
    return 0;
}

// One JIS code through an EUC-JP converter; 0 when it has no mapping.
uint32_t jis_to_unicode(iconv_t cd, int row, int column) {
    char in[2] = {char(row | 0x80), char(column | 0x80)};
    uint8_t out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t in_left = 2, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &in_left, &outp, &out_left) == size_t(-1) || in_left != 0 || out_left != 4) return 0;
    return uint32_t(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

void write_table(std::ofstream& out, const char* decl, const std::vector<uint8_t>& data) {
    out << decl << " = {\n";
    for (size_t i = 0; i < data.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X,", data[i]);
        out << buf << ((i % 16 == 15) ? "\n" : "");
    }
    out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zoltrax_cgrom UNIFONT_HEX OUTPUT_CPP\n";
        return 2;
    }
    Font font;
    if (!load_font(argv[1], font)) {
        std::cerr << "zoltrax_cgrom: cannot read " << argv[1] << "\n";
        return 1;
    }

    std::vector<uint8_t> half(256 * 16, 0);
    for (int c = 0; c < 256; ++c) {
        const auto it = font.find(half_width_code_point(c));
        if (half_width_code_point(c) == 0 || it == font.end() || it->second.width != 8) continue;
        for (int r = 0; r < 16; ++r) half[size_t(c * 16 + r)] = it->second.bytes[size_t(r)];
    }

    // EUC-JP first; the NEC and vendor rows it lacks come from EUC-JP-MS.
    iconv_t euc = iconv_open("UTF-32LE", "EUC-JP");
    iconv_t euc_ms = iconv_open("UTF-32LE", "EUC-JP-MS");
    if (euc == iconv_t(-1)) {
        std::cerr << "zoltrax_cgrom: iconv has no EUC-JP\n";
        return 1;
    }
    std::vector<uint8_t> kanji(94 * 94 * 32, 0);
    int mapped = 0;
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int column = 0x21; column <= 0x7E; ++column) {
            uint32_t cp = jis_to_unicode(euc, row, column);
            if (cp == 0 && euc_ms != iconv_t(-1)) cp = jis_to_unicode(euc_ms, row, column);
            const auto it = cp ? font.find(cp) : font.end();
            if (it == font.end()) continue;
            uint8_t* g = &kanji[size_t(((row - 0x21) * 94 + (column - 0x21)) * 32)];
            for (int r = 0; r < 16; ++r) {
                if (it->second.width == 16) {
                    g[r] = it->second.bytes[size_t(r * 2)];
                    g[16 + r] = it->second.bytes[size_t(r * 2 + 1)];
                } else {  // a narrow glyph is centred in the full-width cell
                    const uint8_t b = it->second.bytes[size_t(r)];
                    g[r] = uint8_t(b >> 4);
                    g[16 + r] = uint8_t(b << 4);
                }
            }
            ++mapped;
        }
    }
    iconv_close(euc);
    if (euc_ms != iconv_t(-1)) iconv_close(euc_ms);
    if (mapped < 6000) {
        std::cerr << "zoltrax_cgrom: only " << mapped << " JIS glyphs found\n";
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated by zoltrax_cgrom from " << argv[1] << "; do not edit.\n"
        << "#include \"machine/cg_rom.h\"\n\nnamespace pc98 {\n\n";
    write_table(out, "const uint8_t kHalfWidthRom[256 * 16]", half);
    write_table(out, "const uint8_t kKanjiRom[kKanjiRows * kKanjiColumns * 32]", kanji);
    out << "\n}  // namespace pc98\n";
    return out ? 0 : 1;
}
