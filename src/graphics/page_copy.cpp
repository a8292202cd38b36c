/*
 * Copies the other page into `page` plane by plane through a one-plane buffer, because both pages
 * share the same window addresses and only the selected one is reachable. On success `page` is
 * left as the draw page.
 */
#include "files/heap.h"
#include "graphics/plane_window.h"
#include "graphics/video.h"

uint16_t page_copy_from_other(int page) {
    const int p = page & 1;
    const int32_t area = temp_alloc(VRAM_PAGE_BYTES);
    if (area < 0) return 0;
    const uint16_t seg = uint16_t(area);
    uint8_t* buffer = far_ram(seg, 0);
    for (uint32_t base : PLANE_WINDOW_LINEAR) {
        PlaneWindow window(base);
        draw_page_select(1 - p);
        window.get_rows(0, buffer, VRAM_PAGE_BYTES, 1, 0);
        draw_page_select(p);
        window.put_rows(0, buffer, VRAM_PAGE_BYTES, 1, 0);
    }
    temp_free(seg);
    return 1;
}
