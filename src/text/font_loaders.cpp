#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "text/user_font.h"

namespace {

constexpr uint16_t kGlyphCodes = 256;
constexpr uint16_t kReadPiece = 32768;  // largest single DOS read the loaders make

// The one file a loader has open and the work area it took, given back
// (work area first, then the file) however the load ends.
class FontFile {
public:
    explicit FontFile(uint16_t handle) : handle_(handle) {}
    ~FontFile() {
        if (has_work_) temp_free(work_);
        sys_close(int16_t(handle_));
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    uint16_t handle() const { return handle_; }
    void keep_work(uint16_t seg) {
        work_ = seg;
        has_work_ = true;
    }

private:
    uint16_t handle_;
    uint16_t work_ = 0;
    bool has_work_ = false;
};

// Reads `bytes` into conventional memory at seg:0 in pieces DOS can take.
// Bytes read, or minus the DOS error code.
int32_t read_long(uint16_t handle, uint16_t seg, uint32_t bytes) {
    uint32_t done = 0;
    while (done < bytes) {
        const uint16_t piece = uint16_t(bytes - done < kReadPiece ? bytes - done : kReadPiece);
        const int32_t got = sys_read(int16_t(handle), FarPtr{uint16_t(seg + (done >> 4)), 0}, piece);
        if (got < 0) return got;
        done += uint32_t(got);
        if (got < piece) break;
    }
    return int32_t(done);
}

}  // namespace

int cg_load_font(const char* path) {
    const int16_t handle = int16_t(sys_open_read(path));
    if (handle < 0) return 0;
    FontFile file{uint16_t(handle)};

    const int32_t work = temp_alloc(CG_SAVE_BYTES);
    if (work < 0) return 0;
    file.keep_work(uint16_t(work));

    PatternFileHeader header;
    if (bfnt_header_read(file.handle(), &header) != 0) return 0;
    if (header.colour_format != 0 || header.width_dots != 16 || header.height_dots != 16 || header.first_code != 0 ||
        header.last_code != 255)
        return 0;
    // A failed move would leave the glyphs read from the wrong place.
    if (bfnt_ext_skip(file.handle(), &header) != 0) return 0;
    if (sys_read(int16_t(file.handle()), FarPtr{uint16_t(work), 0}, CG_SAVE_BYTES) != CG_SAVE_BYTES) return 0;

    cg_write_all(FarPtr{uint16_t(work), 0});
    return 1;
}

int16_t font_bank_load(const char* path) {
    const int16_t handle = int16_t(sys_open_read(path));
    if (handle < 0) return handle;
    FontFile file{uint16_t(handle)};

    PatternFileHeader header;
    int16_t result = bfnt_header_read(file.handle(), &header);
    if (result == 0) result = bfnt_ext_skip(file.handle(), &header);
    if (result != 0) return result;

    if (header.colour_format != 0) return ERR_BAD_FORMAT;
    const uint8_t row_bytes = uint8_t((uint8_t(header.width_dots) + 7) / 8);
    const uint8_t rows = uint8_t(header.height_dots);
    if (row_bytes == 0 || rows == 0) return ERR_BAD_FORMAT;
    // Codes run first_code..last_code; the table holds 0-255 only, so a
    // range passing 255 is stored up to 255 and an upside-down range is no font.
    if (header.last_code < header.first_code) return ERR_BAD_FORMAT;

    const uint16_t size_word = uint16_t((row_bytes << 8) | rows);
    const uint16_t glyph_bytes = uint16_t(row_bytes * rows);
    if (font_bank.font_segment == 0 || font_bank.font_size != size_word) {
        if (glyph_bytes % 16 != 0 || glyph_bytes >= 4096) return ERR_BAD_FORMAT;
        font_bank.font_glyph_paras = uint16_t(glyph_bytes / 16);
        font_bank.font_size = size_word;
        if (font_bank.font_segment != 0) mem_free(font_bank.font_segment);
        font_bank.font_segment = mem_alloc_para(uint16_t(kGlyphCodes * font_bank.font_glyph_paras));
        if (font_bank.font_segment == 0) return ERR_NO_MEMORY;
    }

    if (header.first_code < kGlyphCodes) {
        const uint16_t last = header.last_code < kGlyphCodes ? header.last_code : kGlyphCodes - 1;
        const uint32_t bytes = uint32_t(last - header.first_code + 1) * glyph_bytes;
        const uint16_t seg = uint16_t(font_bank.font_segment + header.first_code * font_bank.font_glyph_paras);
        if (read_long(file.handle(), seg, bytes) != int32_t(bytes)) return ERR_BAD_FORMAT;
    }
    return 0;
}
