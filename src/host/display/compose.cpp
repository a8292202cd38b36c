#include "host/display/compose.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/analog_palette.h"
#include "machine/character_generator.h"
#include "machine/cpu_features.h"
#include "machine/graphic_gdc.h"
#include "machine/graphics_vram.h"
#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "machine/text_gdc.h"

using compose_kernels::Colours;
using compose_kernels::kLineBytes;
using compose_kernels::kSpread;
using compose_kernels::LineKernel;

namespace {

constexpr int kColumns = pc98::Memory::kTextColumns;
constexpr int kRows = pc98::Memory::kTextRows;
constexpr int kCellLines = 16;
constexpr int kTextLines = kRows * kCellLines;
constexpr uint32_t kPlaneBytes = pc98::GraphicsVram::kPlaneBytes;
constexpr uint32_t kPlaneMask = kPlaneBytes - 1;
constexpr int kVramLines = pc98::GraphicsVram::kVersionLines;
constexpr uint32_t kNoSource = 0xFFFFFFFF;
// A graphics line beyond the counted ones: its screen line is composed every time.
constexpr uint32_t kUncounted = 0xFFFFFFFF;

// Attribute bits of a text cell.
constexpr uint8_t kAttrShown = 0x01;
constexpr uint8_t kAttrBlink = 0x02;
constexpr uint8_t kAttrReverse = 0x04;
constexpr uint8_t kAttrUnderline = 0x08;
constexpr uint8_t kAttrVerticalLine = 0x10;
// A set dot in the text layer: this bit with the cell's G R B.
constexpr uint8_t kTextDot = 0x08;
// Blinking cells change phase every 32 retraces.
constexpr int kBlinkShift = 5;

constexpr uint32_t gun8(uint8_t v) { return uint32_t(v) * 17; }

// Digital colour G R B (bits 2 1 0) at full intensity.
constexpr uint32_t digital_rgb(uint8_t grb) {
    return ((grb & 2) ? 0xFF0000u : 0) | ((grb & 4) ? 0x00FF00u : 0) | ((grb & 1) ? 0x0000FFu : 0);
}

void fill_colours(const pc98::Machine& m, Colours& c) {
    const pc98::AnalogPalette& pal = m.palette();
    const bool shown = m.gdc().display_enabled();
    for (int i = 0; i < 16; ++i) {
        uint32_t rgb = 0;  // the graphics display off: black
        if (shown && pal.analog_mode()) {
            const auto& g = pal.entry(i);
            rgb = (gun8(g.red) << 16) | (gun8(g.green) << 8) | gun8(g.blue);
        } else if (shown) {
            // The 8-colour display shows planes 0-2 through the digital palette.
            rgb = digital_rgb(pal.digital(i & 7));
        }
        c.rgb[i] = rgb;
        c.blue[i] = uint8_t(rgb);
        c.green[i] = uint8_t(rgb >> 8);
        c.red[i] = uint8_t(rgb >> 16);
    }
    for (int grb = 0; grb < 8; ++grb) {
        const uint32_t rgb = digital_rgb(uint8_t(grb));
        c.text_rgb[grb] = rgb;
        c.text_blue[kTextDot | grb] = uint8_t(rgb);
        c.text_green[kTextDot | grb] = uint8_t(rgb >> 8);
        c.text_red[kTextDot | grb] = uint8_t(rgb >> 16);
    }
}

// The change counters of the one or two plane lines a screen line shows,
// its graphics starting at byte `from` of the planes (kNoSource: none).
struct ShownLines {
    uint32_t first = 0, second = 0;
};
ShownLines shown_lines(const pc98::GraphicsVram& vram, int page, uint32_t from) {
    if (from == kNoSource) return {};
    const uint32_t a = from / kLineBytes, b = ((from + kLineBytes - 1) & kPlaneMask) / kLineBytes;
    return {a < kVramLines ? vram.line_version(page, int(a)) : kUncounted,
            b < kVramLines ? vram.line_version(page, int(b)) : kUncounted};
}

// The four planes' bytes of the screen line whose graphics start at byte
// `from` (kNoSource: dark). A line that runs past the planes' end goes on
// from their start, copied into `wrapped`.
void line_planes(const uint8_t* const plane[4], uint32_t from, const uint8_t* planes[4],
                 uint8_t (&wrapped)[4][kLineBytes]) {
    static constexpr uint8_t kDark[kLineBytes] = {};
    for (int p = 0; p < 4; ++p) {
        if (from == kNoSource) {
            planes[p] = kDark;
        } else if (from + kLineBytes <= kPlaneBytes) {
            planes[p] = plane[p] + from;
        } else {
            const uint32_t head = kPlaneBytes - from;
            std::memcpy(wrapped[p], plane[p] + from, head);
            std::memcpy(wrapped[p] + head, plane[p], kLineBytes - head);
            planes[p] = wrapped[p];
        }
    }
}

// Whether group g is in the mask.
bool has_group(const ComposeGroupMask& mask, int g) { return (mask[size_t(g / 64)] >> (g % 64)) & 1; }
void add_group(ComposeGroupMask& mask, int g) { mask[size_t(g / 64)] |= uint64_t(1) << (g % 64); }
bool any_group(const ComposeGroupMask& mask) {
    return std::any_of(mask.begin(), mask.end(), [](uint64_t w) { return w != 0; });
}

// The groups in which lines `now` and `before` differ.
ComposeGroupMask differing_groups(const uint32_t* now, const uint32_t* before) {
    ComposeGroupMask mask{};
    constexpr size_t kGroupBytes = kComposeGroupDots * sizeof(uint32_t);
    for (int g = 0; g < kComposeGroups; ++g) {
        const size_t at = size_t(g) * kComposeGroupDots;
        if (std::memcmp(now + at, before + at, kGroupBytes) != 0) add_group(mask, g);
    }
    return mask;
}

static_assert(kComposeGroups == kLineBytes, "a group is a plane byte's dots");

// The groups (a plane byte each) in which a line's four planes differ from
// the bytes kept of them, which then become the kept ones.
ComposeGroupMask renewed_bytes(const uint8_t* const planes[4], uint8_t* kept) {
    uint8_t differs[kLineBytes] = {};
    for (int p = 0; p < 4; ++p) {
        uint8_t* keep = kept + p * kLineBytes;
        for (int i = 0; i < kLineBytes; ++i) differs[i] |= uint8_t(planes[p][i] ^ keep[i]);
        std::memcpy(keep, planes[p], kLineBytes);
    }
    ComposeGroupMask mask{};
    for (int g = 0; g < kComposeGroups; ++g)
        if (differs[g]) add_group(mask, g);
    return mask;
}

// Every group of a line.
ComposeGroupMask all_groups() {
    ComposeGroupMask mask{};
    for (int g = 0; g < kComposeGroups; ++g) add_group(mask, g);
    return mask;
}

LineKernel kernel(ComposePath path) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == ComposePath::Avx2) return compose_kernels::line_avx2;
    if (path == ComposePath::Sse2) return compose_kernels::line_sse2;
#endif
    (void)path;
    return compose_kernels::line_scalar;
}

}  // namespace

bool compose_path_available(ComposePath path) {
    switch (path) {
    case ComposePath::Scalar: return true;
#if defined(__x86_64__) || defined(__i386__)
    case ComposePath::Sse2: return pc98::cpu_has_sse2;
    case ComposePath::Avx2: return pc98::cpu_has_avx2;
#else
    default: return false;
#endif
    }
    return false;
}

ComposePath best_compose_path() {
    static const ComposePath best = compose_path_available(ComposePath::Avx2)   ? ComposePath::Avx2
                                    : compose_path_available(ComposePath::Sse2) ? ComposePath::Sse2
                                                                                : ComposePath::Scalar;
    return best;
}

ScreenComposer::ScreenComposer(ComposePath path)
    : path_(compose_path_available(path) ? path : ComposePath::Scalar),
      frame_(kComposePixels),
      changed_(kComposeHeight),
      groups_(kComposeHeight),
      line_(kComposeWidth),
      text_(size_t(kTextLines * kComposeWidth)),
      text_line_set_(kTextLines),
      row_blinks_(kRows),
      row_rendered_(kRows),
      graphics_source_(kComposeHeight, kNoSource),
      text_source_(kComposeHeight, -1),
      line_seen_(2 * kComposeHeight),
      page_seen_lines_(kVramLines),
      planes_seen_(size_t(kComposeHeight) * 4 * kLineBytes),
      row_seen_(kRows) {}

// Text row `row` into the text layer: per cell its glyph rows, the
// attribute's lines and reverse, hidden cells blank (or solid when reversed).
void ScreenComposer::render_text_row(const pc98::Machine& m, int row, bool blink_dark) {
    static constexpr uint8_t kBlankRows[kCellLines] = {};
    const pc98::CharacterGenerator& cg = m.cg();
    const uint32_t at = uint32_t(row) * pc98::Memory::kTextRowBytes;
    const uint8_t* codes = m.memory().ram(pc98::Memory::kTextCodes + at);
    const uint8_t* attrs = m.memory().ram(pc98::Memory::kTextAttributes + at);
    const uint8_t line_bit = m.mode_flip_flops().simple_graphics() ? 0 : 0x80;
    uint8_t* layer = &text_[size_t(row * kCellLines * kComposeWidth)];
    std::array<uint8_t, kCellLines> any{};
    bool blinks = false;
    for (int col = 0; col < kColumns; ++col) {
        const uint16_t code = uint16_t(codes[col * 2] | (codes[col * 2 + 1] << 8));
        const uint8_t a = attrs[col * 2];
        blinks |= (a & kAttrShown) && (a & kAttrBlink);
        const bool hidden = !(a & kAttrShown) || ((a & kAttrBlink) && blink_dark);
        const uint8_t* rows = hidden ? kBlankRows : cg.cell_rows(code);
        const uint8_t invert = (a & kAttrReverse) ? 0xFF : 0;
        const uint8_t underline = (!hidden && (a & kAttrUnderline)) ? 0xFF : 0;
        const uint8_t left_line = (!hidden && (a & kAttrVerticalLine)) ? line_bit : 0;
        const uint64_t dot = uint64_t(kTextDot | (a >> 5));
        for (int line = 0; line < kCellLines; ++line) {
            uint8_t dots = uint8_t(rows[line] | left_line);
            if (line == kCellLines - 1) dots |= underline;
            dots ^= invert;
            any[size_t(line)] |= dots;
            const uint64_t px = kSpread.v[dots] * dot;  // bytes of 0 or 1 times the dot: no carries
            std::memcpy(layer + line * kComposeWidth + col * 8, &px, sizeof px);
        }
    }
    for (int line = 0; line < kCellLines; ++line) text_line_set_[size_t(row * kCellLines + line)] = any[size_t(line)];
    row_blinks_[size_t(row)] = blinks;
}

int ScreenComposer::update(const pc98::Machine& m) {
    const int page = m.vram().display_page();
    const bool blink_dark = ((std::max<int64_t>(m.tick(), 0) >> kBlinkShift) & 1) != 0;
    const bool all_graphics =
        !valid_ || page != page_seen_ || m.gdc().version() != gdc_seen_ || m.palette().version() != palette_seen_;
    const bool all_text = !valid_ || m.cg().version() != cg_seen_ || m.mode_flip_flops().version() != mode_seen_;
    const bool remap = all_graphics || all_text || m.text_gdc().version() != text_gdc_seen_;

    if (all_graphics) fill_colours(m, colours_);
    const bool text_rendered = render_text_rows(m, all_text, blink_dark);
    if (remap) {
        map_graphics_lines(m.gdc());
        map_text_lines(m);
    }
    // A still screen, told by the page's line counters alone.
    const bool still = !remap && !text_rendered && !uncounted_shown_ && page_unchanged(m.vram(), page);
    const int composed = still ? 0 : compose_lines(m, page, remap);
    if (still) clear_marks();
    remember_versions(m, page, blink_dark);
    return composed;
}

bool ScreenComposer::page_unchanged(const pc98::GraphicsVram& vram, int page) const {
    for (int line = 0; line < kVramLines; ++line)
        if (vram.line_version(page, line) != page_seen_lines_[size_t(line)]) return false;
    return true;
}

void ScreenComposer::clear_marks() {
    if (!marked_) return;
    std::fill(changed_.begin(), changed_.end(), uint8_t(0));
    std::fill(groups_.begin(), groups_.end(), ComposeGroupMask{});
    marked_ = false;
}

// The text rows whose cells changed since the last update (all of them when
// the glyphs or the modes did), and the blinking ones when the blink turned.
bool ScreenComposer::render_text_rows(const pc98::Machine& m, bool all_text, bool blink_dark) {
    const bool blink_turned = blink_dark != blink_dark_seen_;
    bool any = false;
    for (int r = 0; r < kRows; ++r) {
        const uint32_t v = m.memory().text_row_version(r);
        const bool render = all_text || v != row_seen_[size_t(r)] || (blink_turned && row_blinks_[size_t(r)]);
        if (render) render_text_row(m, r, blink_dark);
        row_rendered_[size_t(r)] = render;
        row_seen_[size_t(r)] = v;
        any |= render;
    }
    return any;
}

// Where each screen line's graphics come from: area 1's lines, then area
// 2's; lines past both are dark.
void ScreenComposer::map_graphics_lines(const pc98::GraphicGdc& gdc) {
    int y = 0;
    uncounted_shown_ = false;
    for (int n = 0; n < 2; ++n) {
        const pc98::GraphicGdc::Area& area = gdc.area(n);
        const int lines = std::min<int>(area.lines, kComposeHeight - y);
        for (int i = 0; i < lines; ++i, ++y) {
            const uint32_t from = (area.start * 2 + uint32_t(i * kLineBytes)) & kPlaneMask;
            graphics_source_[size_t(y)] = from;
            uncounted_shown_ |=
                from / kLineBytes >= kVramLines || ((from + kLineBytes - 1) & kPlaneMask) / kLineBytes >= kVramLines;
        }
    }
    for (; y < kComposeHeight; ++y) graphics_source_[size_t(y)] = kNoSource;
}

// Which text line each screen line shows: the band shows its lines moved
// up; lines moved past the band's bottom show none, and none shows while
// the text display is off.
void ScreenComposer::map_text_lines(const pc98::Machine& m) {
    const pc98::TextGdc& tg = m.text_gdc();
    const bool text_on = m.mode_flip_flops().flip_flop(pc98::ModeFlipFlops::kDisplayOn);
    const int band_top = tg.band_first_row() * kCellLines;
    const int band_bottom = tg.band_last_row() * kCellLines + kCellLines - 1;
    for (int y = 0; y < kComposeHeight; ++y) {
        int sy = y;
        if (y >= band_top && y <= band_bottom) {
            sy = y + tg.line_offset();
            if (sy > band_bottom) sy = -1;
        }
        text_source_[size_t(y)] = int16_t(text_on ? sy : -1);
    }
}

// Composes the screen lines whose graphics lines or text line changed (all
// of them after a remap); gives how many.
int ScreenComposer::compose_lines(const pc98::Machine& m, int page, bool remap) {
    const pc98::GraphicsVram& vram = m.vram();
    const uint8_t* const plane[4] = {vram.plane(page, 0), vram.plane(page, 1), vram.plane(page, 2),
                                     vram.plane(page, 3)};
    const LineKernel line_kernel = kernel(path_);
    const bool fresh = !valid_;  // the frame holds nothing shown yet
    int composed = 0;
    for (int y = 0; y < kComposeHeight; ++y) {
        const uint32_t from = graphics_source_[size_t(y)];
        const ShownLines shown = shown_lines(vram, page, from);
        const int ty = text_source_[size_t(y)];
        uint32_t* seen = &line_seen_[size_t(2 * y)];
        // Anything beside the line's own plane bytes: every group may show other pixels.
        const bool everything = remap || shown.first == kUncounted || shown.second == kUncounted ||
                                (ty >= 0 && row_rendered_[size_t(ty / kCellLines)]);
        const bool dirty = everything || shown.first != seen[0] || shown.second != seen[1];
        changed_[size_t(y)] = false;
        groups_[size_t(y)] = {};
        if (!dirty) continue;
        seen[0] = shown.first;
        seen[1] = shown.second;

        const uint8_t* planes[4];
        alignas(16) uint8_t wrapped[4][kLineBytes];
        line_planes(plane, from, planes, wrapped);
        // Otherwise only the groups whose plane bytes changed can.
        const ComposeGroupMask renewed = renewed_bytes(planes, &planes_seen_[size_t(y) * 4 * kLineBytes]);
        const ComposeGroupMask sources = everything ? all_groups() : renewed;
        if (!any_group(sources)) continue;  // the same bytes written again
        changed_[size_t(y)] = true;
        marked_ = true;
        ++composed;

        const uint8_t* text = (ty >= 0 && text_line_set_[size_t(ty)]) ? &text_[size_t(ty * kComposeWidth)] : nullptr;
        uint32_t* line = &frame_[size_t(y * kComposeWidth)];
        line_kernel(planes, text, colours_, line_.data());
        // A line changed beside its plane bytes (rare) is compared with the
        // frame for the groups that really show other pixels; one that
        // changed only in plane bytes tells the groups of those bytes, which
        // go into the frame without reading it first: most lines of a moving
        // picture, and the frame's lines are cold by the next retrace.
        ComposeGroupMask& groups = groups_[size_t(y)];
        if (fresh || everything) {
            groups = fresh ? all_groups() : differing_groups(line_.data(), line);
            std::memcpy(line, line_.data(), kComposeWidth * sizeof(uint32_t));
            continue;
        }
        groups = renewed;
        for (int g = 0; g < kComposeGroups; ++g)
            if (has_group(groups, g))
                std::memcpy(line + g * kComposeGroupDots, line_.data() + g * kComposeGroupDots,
                            kComposeGroupDots * sizeof(uint32_t));
    }
    for (int line = 0; line < kVramLines; ++line) page_seen_lines_[size_t(line)] = vram.line_version(page, line);
    return composed;
}

void ScreenComposer::remember_versions(const pc98::Machine& m, int page, bool blink_dark) {
    valid_ = true;
    page_seen_ = page;
    gdc_seen_ = m.gdc().version();
    palette_seen_ = m.palette().version();
    cg_seen_ = m.cg().version();
    mode_seen_ = m.mode_flip_flops().version();
    text_gdc_seen_ = m.text_gdc().version();
    blink_dark_seen_ = blink_dark;
}

void compose_screen(const pc98::Machine& m, uint32_t* out, ComposePath path) {
    ScreenComposer composer(path);
    composer.update(m);
    std::memcpy(out, composer.frame(), sizeof(uint32_t) * kComposePixels);
}
