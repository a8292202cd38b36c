// zoltrax_mapshot DATADIR OUTDIR: PNG pictures of the built data.
//   tiles.png, cars.png, logo2p.png, vxlogo.png, font.png;
//   course_NNN.png (a quarter-size overview) and course_NNN_K.png (full
//   size, 1024 map lines each) with the track points and their legs in
//   magenta, the grid slots in cyan and the control line in yellow; the
//   overlay bands of the course are shown with their shadows and bridge
//   pictures as a player on the ground sees them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bfnt_reader.h"
#include "course_extension.h"
#include "host/monitor/png_writer.h"
#include "records/record_book.h"

namespace {

struct Image {
    int w, h;
    std::vector<uint32_t> px;
    Image(int width, int height, uint32_t fill = 0x404040) : w(width), h(height), px(size_t(width * height), fill) {}
    // Points outside are dropped silently. The course picture relies on this when it draws each
    // leg again a whole map height above and below.
    void set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
    }
    // Steps once per dot of the longer axis, so the line has no gaps. Each step paints two dots
    // side by side, which makes even a steep line two dots wide.
    void line(int x0, int y0, int x1, int y1, uint32_t c) {
        int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            // Equal ends give n = 0; the test avoids dividing by it.
            int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            set(x, y, c);
            set(x + 1, y, c);
        }
    }
    void save(const std::string& path) const {
        std::string err;
        if (!write_png(path, px.data(), w, h, err)) throw std::runtime_error(err);
    }
};

// Draws pattern k enlarged scale times with its top left at (x0, y0). Dividing by scale repeats
// source dots: at scale 2, picture dots 6 and 7 both read source dot 3.
void blit(Image& img, const PatternSheet& s, size_t k, int x0, int y0, int scale, bool transparent) {
    for (int y = 0; y < s.height * scale; ++y)
        for (int x = 0; x < s.width * scale; ++x) {
            uint8_t c = s.patterns[k][size_t((y / scale) * s.width + x / scale)];
            if (!transparent || c) img.set(x0 + x, y0 + y, s.rgb[c]);
        }
}

// Lays the patterns out row by row, each in a cell two dots larger than the picture so that a
// one-dot frame stays visible on every side.
void sheet(const PatternSheet& s, int columns, int scale, const std::string& path, uint32_t back, bool transparent) {
    // Rounds up: 17 patterns in 16 columns give (17 + 15) / 16 = 2 rows.
    const int rows = int((s.patterns.size() + size_t(columns) - 1) / size_t(columns));
    const int cw = s.width * scale + 2, ch = s.height * scale + 2;
    Image img(columns * cw, rows * ch, 0x202020);
    for (size_t k = 0; k < s.patterns.size(); ++k) {
        int x0 = int(k % size_t(columns)) * cw + 1, y0 = int(k / size_t(columns)) * ch + 1;
        for (int y = 0; y < s.height * scale; ++y)
            for (int x = 0; x < s.width * scale; ++x) img.set(x0 + x, y0 + y, back);
        blit(img, s, k, x0, y0, scale, transparent);
    }
    img.save(path);
}

// Shows up to 256 glyphs of 16 x 16 dots, 16 to a row. Glyph c starts at byte 32 + 32c, two bytes
// per row; a file that ends early just shows fewer glyphs.
void font_sheet(const std::vector<uint8_t>& f, const std::string& path) {
    Image img(16 * 34, 16 * 34, 0x202060);
    for (int c = 0; c < 256 && size_t(32 + c * 32 + 32) <= f.size(); ++c)
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 16; ++b) {
                // The top bit is the leftmost dot: b = 9 reads bit 6 of the row's second byte.
                uint8_t byte = f[size_t(32 + c * 32 + r * 2 + b / 8)];
                uint32_t col = byte >> (7 - b % 8) & 1 ? 0xFFFFFF : 0x000000;
                img.set((c % 16) * 34 + 1 + b * 2, (c / 16) * 34 + 1 + r * 2, col);
                img.set((c % 16) * 34 + 2 + b * 2, (c / 16) * 34 + 1 + r * 2, col);
                img.set((c % 16) * 34 + 1 + b * 2, (c / 16) * 34 + 2 + r * 2, col);
                img.set((c % 16) * 34 + 2 + b * 2, (c / 16) * 34 + 2 + r * 2, col);
            }
    img.save(path);
}

// Tests by opening for reading, so a file that is there but unreadable counts as absent.
bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Draws the map, then overlays, then control line and grid, then track points; later layers cover
// earlier ones, and both output sizes are taken from the finished picture. A null course leaves
// out the layers that need its record.
void course_pictures(const std::string& dir, const std::string& out, int k, const PatternSheet& tiles,
                     const CourseRecord* course) {
    const std::string num = course_extension(k);
    const std::vector<uint8_t> map = read_file(dir + "/zoltmap." + num);
    const int rows = int(map.size() / 40), H = rows * 16;
    Image full(640, H);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 40; ++c) blit(full, tiles, map[size_t(r * 40 + c)], c * 16, r * 16, 1, false);
    // Overlays as seen from the ground: shadows checkered, pictures drawn.
    for (int i = 0; course && i < course->overlay_count && i < 8; ++i) {
        const OverlayRecord& ov = course->overlays[i];
        std::string name = dir + "/zoltmap" + std::to_string(i) + "." + num;
        // An overlay without a file is skipped along with its gates.
        if (!exists(name)) continue;
        const std::vector<uint8_t> o = read_file(name);
        for (int r = ov.first_row; r <= ov.last_row; ++r)
            for (int c = 0; c < 40; ++c) {
                // The overlay file holds only its own band, so rows count from first_row. A file
                // shorter than the band leaves the rest of the map as it is.
                size_t at = size_t((r - ov.first_row) * 40 + c);
                if (at >= o.size()) continue;
                uint8_t code = o[at];
                // Code 1 blackens every other dot, shifted by one on odd rows, so the tile below
                // shows through; codes 0 and 80h draw nothing.
                if (code == 0x01)
                    for (int y = 0; y < 16; ++y)
                        for (int x = (y & 1); x < 16; x += 2) full.set(c * 16 + x, r * 16 + y, 0);
                else if (code != 0x00 && code != 0x80)
                    blit(full, tiles, code, c * 16, r * 16, 1, false);
            }
        for (int g = 0; g < ov.gate_count && g < 8; ++g)
            full.line(ov.gate_x_min[g], ov.gate_y[g], ov.gate_x_max[g], ov.gate_y[g],
                      ov.gate_delta[g] > 0 ? 0x00FF00 : 0xFF8000);
    }
    if (course) {
        full.line(course->line_x_min, course->line_y, course->line_x_max, course->line_y, 0xFFFF00);
        for (int s = 0; s < 8; ++s) {
            int x = course->grid_pos[s].x, y = course->grid_pos[s].y;
            full.line(x - 7, y - 14, x + 7, y - 14, 0x00FFFF);
            full.line(x - 7, y + 14, x + 7, y + 14, 0x00FFFF);
            full.line(x - 7, y - 14, x - 7, y + 14, 0x00FFFF);
            full.line(x + 7, y - 14, x + 7, y + 14, 0x00FFFF);
        }
    }
    const std::vector<uint8_t> pos = read_file(dir + "/zoltpos." + num);
    const size_t n = pos.size() / 4;
    // Each point is two signed 16-bit numbers, low byte first, x then y.
    auto px = [&](size_t i) { return int(int16_t(pos[i * 4] | pos[i * 4 + 1] << 8)); };
    auto py = [&](size_t i) { return int(int16_t(pos[i * 4 + 2] | pos[i * 4 + 3] << 8)); };
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        int x0 = px(i), y0 = py(i), x1 = px(j), y1 = py(j);
        // The map wraps vertically, so a leg longer than half the height is taken the short way.
        // With H = 4096, going from y 4000 to 100 moves the end to 4196.
        if (y1 - y0 > H / 2) y1 -= H;
        if (y0 - y1 > H / 2) y1 += H;
        full.line(x0, y0, x1, y1, 0xFF00FF);
        // The copies one height down and up put the part that crosses the edge on the other side:
        // the leg above also runs from -96 to 100, clipped at 0.
        full.line(x0, y0 + H, x1, y1 + H, 0xFF00FF);
        full.line(x0, y0 - H, x1, y1 - H, 0xFF00FF);
        for (int d = -4; d <= 4; ++d) full.set(x0 + d, y0, 0xFFFFFF), full.set(x0, y0 + d, 0xFFFFFF);
    }
    Image small(160, H / 4);
    for (int y = 0; y < H / 4; ++y)
        for (int x = 0; x < 160; ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    uint32_t c = full.px[size_t((y * 4 + j) * 640 + x * 4 + i)];
                    r += c >> 16 & 255, g += c >> 8 & 255, b += c & 255;
                }
            small.set(x, y, (r / 16) << 16 | (g / 16) << 8 | b / 16);
        }
    small.save(out + "/course_" + num + ".png");
    for (int part = 0; part * 1024 < H; ++part) {
        Image piece(640, 1024);
        for (int y = 0; y < 1024; ++y)
            std::memcpy(&piece.px[size_t(y * 640)], &full.px[size_t((part * 1024 + y) * 640)], 640 * 4);
        piece.save(out + "/course_" + num + "_" + std::to_string(part) + ".png");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zoltrax_mapshot DATADIR OUTDIR\n");
        return 2;
    }
    try {
        const std::string dir = argv[1], out = argv[2];
        const PatternSheet tiles = read_bfnt(dir + "/zoltmap.bft");
        sheet(tiles, 16, 2, out + "/tiles.png", 0, false);
        sheet(read_bfnt(dir + "/zoltcar.bft"), 16, 2, out + "/cars.png", tiles.rgb[2], true);
        {
            const PatternSheet logo = read_bfnt(dir + "/logo2p.bft");
            Image img(320, 160, logo.rgb[7]);
            // Ten patterns of 32 dots per row with no gaps, so they join into one picture 320 dots
            // wide.
            for (size_t k = 0; k < logo.patterns.size(); ++k)
                blit(img, logo, k, int(k % 10) * 32, int(k / 10) * 32, 1, true);
            img.save(out + "/logo2p.png");
        }
        sheet(read_bfnt(dir + "/vxlogo.bft"), 10, 4, out + "/vxlogo.png", 0, false);
        if (exists(dir + "/wareme16.fnt")) font_sheet(read_file(dir + "/wareme16.fnt"), out + "/font.png");
        std::vector<uint8_t> book;
        if (exists(dir + "/zolt.dat")) book = read_file(dir + "/zolt.dat");
        for (int k = 0; k < 16; ++k) {
            const std::string num = course_extension(k);
            if (!exists(dir + "/zoltmap." + num)) continue;
            CourseRecord rec;
            const CourseRecord* course = nullptr;
            // A record counts only when the book holds it whole: course 2 needs three records'
            // worth of bytes. Otherwise course stays null and the pictures show the bare map with
            // its track points.
            if (book.size() >= size_t(k + 1) * sizeof(CourseRecord)) {
                std::memcpy(&rec, &book[size_t(k) * sizeof(CourseRecord)], sizeof rec);
                course = &rec;
            }
            course_pictures(dir, out, k, tiles, course);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoltrax_mapshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
