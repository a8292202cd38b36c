// zoltrax_coursegen OUTDIR DESCRIPTION...: for each course description
// writes zoltmap.NNN, zoltpos.NNN, the overlay zoltmap0.NNN when it has one,
// and zoltdef.NNN: a CourseRecord image holding the course's grid, control
// line and overlay descriptors, for the record book generator.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "byte_file.h"
#include "course_build.h"
#include "course_extension.h"
#include "records/record_book.h"

namespace {

// Nothing is written until the builders and check_gates have passed, so a course that throws in
// them leaves no partial set of files. The base map comes first because the later steps work on
// the CourseBuild it returns.
void build_one(const std::string& path, const std::string& dir) {
    const CourseDesc d = read_course_desc(path);
    const Centreline line(d.points, d.rows * 16.0);
    CourseBuild b = build_base_map(d, line);
    if (d.shadow) build_shadow_overlay(d, line, b);
    if (d.bridge) build_bridge_overlay(line, b);
    check_gates(b);
    choose_track_points(d, line, b);

    const std::string n = course_extension(d.number);
    write_bytes(dir + "/zoltmap." + n, b.map);
    if (!b.overlay.empty()) write_bytes(dir + "/zoltmap0." + n, b.overlay);
    Bytes pos;
    for (size_t i = 0; i < b.track_x.size(); ++i) {
        // The mask keeps the low 16 bits, so a negative coordinate goes out as two's complement:
        // -1 becomes 0xFFFF.
        put_u16(pos, unsigned(b.track_x[i]) & 0xFFFF);
        put_u16(pos, unsigned(b.track_y[i]) & 0xFFFF);
    }
    write_bytes(dir + "/zoltpos." + n, pos);

    CourseRecord rec;
    // Clears padding and unset fields too, since the whole struct is written out below as raw
    // bytes; without an overlay, overlay_count stays 0.
    std::memset(&rec, 0, sizeof rec);
    for (int s = 0; s < 8; ++s) {
        rec.grid_pos[s] = {int16_t(b.grid_x[s]), int16_t(b.grid_y[s])};
        rec.grid_dir[s] = 64;  // facing up the map
    }
    rec.line_x_min = int16_t(b.line_x_min);
    rec.line_x_max = int16_t(b.line_x_max);
    rec.line_y = int16_t(b.line_y);
    if (!b.overlay.empty()) {
        rec.overlay_count = 1;
        OverlayRecord& ov = rec.overlays[0];
        ov.first_row = int16_t(b.overlay_first_row);
        // Inclusive: a first row of 100 gives 147 for the 48 overlay rows.
        ov.last_row = int16_t(b.overlay_first_row + OVERLAY_ROWS - 1);
        ov.gate_count = int16_t(b.gates.size());
        for (size_t g = 0; g < b.gates.size() && g < 8; ++g) {
            ov.gate_x_min[g] = int16_t(b.gates[g].x_min);
            ov.gate_x_max[g] = int16_t(b.gates[g].x_max);
            ov.gate_y[g] = int16_t(b.gates[g].y);
            ov.gate_delta[g] = int16_t(b.gates[g].delta);
        }
    }
    // This is a memory image, so whatever reads it must share the struct's layout and byte order.
    write_bytes(dir + "/zoltdef." + n, &rec, sizeof rec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zoltrax_coursegen OUTDIR DESCRIPTION...\n");
        return 2;
    }
    // Courses are built in argument order and the first failure ends the run with status 1; files
    // of earlier courses stay, and later descriptions are not read.
    for (int i = 2; i < argc; ++i) {
        try {
            build_one(argv[i], argv[1]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zoltrax_coursegen: %s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
