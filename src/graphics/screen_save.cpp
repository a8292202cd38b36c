#include "files/ems_calls.h"
#include "graphics/plane_window.h"
#include "graphics/video.h"

namespace {
constexpr uint16_t PLANE_BYTES = 32768;
constexpr uint16_t PAGES_PER_PLANE = PLANE_BYTES / EMS_PAGE_SIZE;
// Compare-read modes with a single plane included (1, 2, 3) and the
// read-modify-write modes for the same planes.
constexpr uint8_t COMPARE_PLANE_MODE[4] = {0x00, 0x8D, 0x8B, 0x87};
constexpr uint8_t RMW_PLANE_MODE[4] = {0x00, 0xCD, 0xCB, 0xC7};

EmsMove plane_move(uint16_t logical_page, bool to_ems) {
    EmsMove m{};
    m.region_length = PLANE_BYTES;
    const uint8_t conv_type = EMS_CONVENTIONAL, ems_type = EMS_EXPANDED;
    if (to_ems) {
        m.source_type = conv_type;
        m.source_segment = VRAM_PLANE0_SEGMENT;
        m.dest_type = ems_type;
        m.dest_handle = screen_save_handle;
        m.dest_segment = logical_page;
    } else {
        m.source_type = ems_type;
        m.source_handle = screen_save_handle;
        m.source_segment = logical_page;
        m.dest_type = conv_type;
        m.dest_segment = VRAM_PLANE0_SEGMENT;
    }
    return m;
}
}  // namespace

uint16_t screen_save_to_ems(uint16_t pages) {
    pages &= 3;
    if (!pages) return 0;
    // A save already held keeps its page set: taking the new set first
    // would make the restore put one page's picture into the other.
    if (screen_save_handle) return 0;
    saved_pages = uint8_t(pages);
    if (!ems_exists()) return 0;
    screen_save_handle = ems_alloc(pages == 3 ? 262144u : 131072u);
    if (!screen_save_handle) return 0;
    uint16_t logical = 0;
    for (int p = 0; p < 2; ++p) {
        if (!(pages & (1 << p))) continue;
        draw_page_select(p);
        charger_mode(CHARGER_OFF);
        for (int plane = 0; plane < 4; ++plane) {
            // Planes 1..3 are read through plane 0's window by a compare read
            // of that plane alone against tiles FFh.
            if (plane) charger_load(COMPARE_PLANE_MODE[plane], 0xFF);
            if (ems_move(plane_move(logical, true)) != 0) {
                ems_free(screen_save_handle);
                screen_save_handle = 0;
                return 0;
            }
            logical = uint16_t(logical + PAGES_PER_PLANE);
        }
    }
    ems_bank_reset();
    draw_page_select(0);
    return 1;
}

uint16_t screen_restore_from_ems() {
    if (!screen_save_handle || !saved_pages) return 0;
    bool all = true;
    uint16_t logical = 0;
    for (int p = 0; p < 2; ++p) {
        if (!(saved_pages & (1 << p))) continue;
        draw_page_select(p);
        charger_load(CHARGER_TDW, 0x00);
        PlaneWindow window(PLANE0_LINEAR);
        window.fill_rows(0, 0, PLANE_BYTES, 1, 0);
        charger_mode(CHARGER_OFF);
        for (int plane = 0; plane < 4; ++plane) {
            // Over the cleared page, a read-modify-write of one plane sets
            // exactly the bits that were saved.
            if (plane) charger_load(RMW_PLANE_MODE[plane], 0xFF);
            if (ems_move(plane_move(logical, false)) != 0) all = false;
            logical = uint16_t(logical + PAGES_PER_PLANE);
        }
    }
    charger_mode(CHARGER_OFF);
    ems_bank_reset();
    draw_page_select(0);
    ems_free(screen_save_handle);
    screen_save_handle = 0;
    return all ? 1 : 0;
}
