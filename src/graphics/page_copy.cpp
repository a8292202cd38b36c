#include "files/memory_blocks.h"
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
        for (uint16_t i = 0; i < VRAM_PAGE_BYTES; ++i) buffer[i] = window.get(i);
        draw_page_select(p);
        for (uint16_t i = 0; i < VRAM_PAGE_BYTES; ++i) window.put(i, buffer[i]);
    }
    temp_free(seg);
    return 1;
}
