#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/display/compose_kernels.h"

namespace pc98 {
class GraphicGdc;
class GraphicsVram;
class Machine;
}  // namespace pc98

// The picture's size: a plane byte holds eight dots of a line, and the
// 400-line mode shows 400 lines.
constexpr int kComposeWidth = compose_kernels::kLineBytes * 8;
constexpr int kComposeHeight = 400;
constexpr std::size_t kComposePixels = std::size_t(kComposeWidth) * kComposeHeight;
// What changed on a line is told by groups of eight dots (a plane byte's):
// bit g % 64 of word g / 64 of a line's mask stands for dots 8g to 8g + 7.
constexpr int kComposeGroupDots = 8;
constexpr int kComposeGroups = kComposeWidth / kComposeGroupDots;
using ComposeGroupMask = std::array<uint64_t, (kComposeGroups + 63) / 64>;

// The ways a screen line can be composed; each gives the same pixels.
enum class ComposePath : uint8_t { Scalar, Sse2, Avx2 };
bool compose_path_available(ComposePath path);
// The fastest path this processor runs.
ComposePath best_compose_path();

// The picture the PC-98 shows, kComposeWidth x kComposeHeight pixels of 0x00RRGGBB: the display
// page's planes through the graphic GDC's two display areas and the palette
// (black while the graphics display is off), with the text layer over it.
// Text dots that are set show the cell's colour; clear dots let the graphics
// through. Blinking cells are shown for 32 retraces and hidden for 32.
void compose_screen(const pc98::Machine& m, uint32_t* out, ComposePath path = best_compose_path());

// The same picture kept up to date across calls: each update composes only
// the screen lines whose sources changed (by the machine's change counters
// and the blink phase) and leaves the others as they were.
class ScreenComposer {
public:
    explicit ScreenComposer(ComposePath path = best_compose_path());

    // Brings frame() up to date with the machine; gives the number of lines
    // composed (0: the picture is unchanged).
    int update(const pc98::Machine& m);
    // Whether the last update composed screen line y.
    bool line_changed(int y) const { return changed_[std::size_t(y)] != 0; }
    // By screen line, the groups the last update changed: every group
    // whose pixels changed; on a line whose plane bytes alone changed, the
    // groups of those bytes (which show other pixels unless two colours
    // look alike, or text dots cover them); every group after the first
    // update or an invalidate().
    const ComposeGroupMask* changed_groups() const { return groups_.data(); }
    const uint32_t* frame() const { return frame_.data(); }
    // The next update composes every line.
    void invalidate() { valid_ = false; }

private:
    // The steps of an update.
    // Whether any row was rendered.
    bool render_text_rows(const pc98::Machine& m, bool all_text, bool blink_dark);
    void map_graphics_lines(const pc98::GraphicGdc& gdc);
    void map_text_lines(const pc98::Machine& m);
    int compose_lines(const pc98::Machine& m, int page, bool remap);
    void remember_versions(const pc98::Machine& m, int page, bool blink_dark);
    // Whether no line of the page changed since the last compose_lines().
    bool page_unchanged(const pc98::GraphicsVram& vram, int page) const;
    // No line told changed or composed.
    void clear_marks();
    void render_text_row(const pc98::Machine& m, int row, bool blink_dark);

    ComposePath path_;
    bool valid_ = false;
    std::vector<uint32_t> frame_;
    std::vector<uint8_t> changed_;
    std::vector<ComposeGroupMask> groups_;
    std::vector<uint32_t> line_;  // a line composed, before it goes into the frame
    // The text layer by text line (16 per row): per dot 0 (clear) or 8 | GRB
    // (set, in that digital colour); and whether a line has any dot set.
    std::vector<uint8_t> text_;
    std::vector<uint8_t> text_line_set_;
    std::vector<uint8_t> row_blinks_;
    std::vector<uint8_t> row_rendered_;  // by the update under way
    // Where each screen line comes from: the byte offset of its graphics in
    // the plane (kNoSource: dark) and its text line (-1: none).
    std::vector<uint32_t> graphics_source_;
    std::vector<int16_t> text_source_;
    // Counters as last composed.
    std::vector<uint32_t> line_seen_;        // two graphics lines per screen line
    std::vector<uint32_t> page_seen_lines_;  // the page's line counters at the last compose_lines()
    std::vector<uint8_t> planes_seen_;       // by screen line, its four planes' bytes as last looked at
    bool uncounted_shown_ = false;           // a screen line shows a line beyond the counted ones
    bool marked_ = false;                    // some line is told changed or composed
    std::vector<uint32_t> row_seen_;
    uint32_t palette_seen_ = 0, gdc_seen_ = 0, text_gdc_seen_ = 0, mode_seen_ = 0, cg_seen_ = 0;
    int page_seen_ = 0;
    bool blink_dark_seen_ = false;
    compose_kernels::Colours colours_{};
};
