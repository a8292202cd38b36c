#include "files/heap.h"
#include "machine/bus.h"
#include "text/text_layer.h"

namespace {

constexpr uint16_t kExt2Signature = 0x5454;  // BX of the second extension's calls
constexpr uint16_t kCrtModeKey = 0xC0A3;     // BX of the 30-line BIOS's CRT mode calls
constexpr char kProbeText[] = "30BIOS_EXIST=0";

Regs crt_bios(uint16_t ax, uint16_t bx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    int86(0x18, r);
    return r;
}

}  // namespace

TextBiosCaps text_bios_caps() {
    TextBiosCaps flags = 0x30;

    // The 30-line BIOS looks for its marker text at ES:DI; the text lives in
    // a work area at the bottom of the heap for the call's duration.
    Regs r;
    r.ax = 0x0B00;
    r.bx = kCrtModeKey;
    const int32_t work = temp_alloc(sizeof kProbeText);
    const bool have_work = work >= 0;
    if (have_work) {
        far_write(uint16_t(work), 0, kProbeText, sizeof kProbeText);
        r.es = uint16_t(work);
        r.di = 0;
    }
    int86(0x18, r);
    if (have_work) temp_free(uint16_t(work));
    if (r.al() & 0x40) {
        flags |= CAPS_30LINE;
        const Regs v = crt_bios(0xFF00);
        const uint16_t version = uint16_t((v.ax << 8) | (v.ax >> 8));
        if (version >= 0x0114) flags |= CAPS_30LINE_NEW;
    }

    if (crt_bios(0x1800, kExt2Signature).ax == kExt2Signature) {
        const Regs m = crt_bios(0x1810, kExt2Signature);
        flags |= CAPS_EXT2;
        if (m.ah() & 0x80) flags |= CAPS_EXT2_MODE;
    }
    return TextBiosCaps(flags & 0x8F);
}

void text_set_lines(uint16_t lines) {
    const TextBiosCaps caps = text_bios_caps();
    if (caps & CAPS_30LINE) {
        crt_bios(0xFF03, uint16_t(lines & 0xFF));
    } else if ((caps & CAPS_EXT2) && lines >= 20) {
        crt_bios(uint16_t(0x1800 | (lines & 0xFF)), kExt2Signature);
    }
}

void text_set_mode(uint16_t mask_value) {
    const TextBiosCaps caps = text_bios_caps();
    const uint8_t mask = uint8_t(mask_value >> 8);
    const uint8_t value = uint8_t(mask_value);
    if (caps & CAPS_30LINE) {
        uint8_t mode = value;
        if (mask != 0xFF) mode = uint8_t((crt_bios(0x0B00).al() & ~mask) | value);
        crt_bios(uint16_t(0x0A00 | mode), kCrtModeKey);
    } else if (caps & CAPS_EXT2_MODE) {
        // The second extension keeps its own mode byte: read it (1802h),
        // change the masked bits and hand it back with its set call (1803h).
        const uint8_t mode = uint8_t((crt_bios(0x1802, kExt2Signature).al() & ~mask) | value);
        Regs r;
        r.ax = 0x1803;
        r.bx = kExt2Signature;
        r.dx = mode;
        int86(0x18, r);
    }
}

void text_bios_save() {
    const TextBiosCaps caps = text_bios_caps();
    if (caps & CAPS_30LINE)
        crt_bios(0xFF01);
    else if (caps & CAPS_EXT2_MODE)
        crt_bios(0x180A, kExt2Signature);
}

void text_bios_restore() {
    const TextBiosCaps caps = text_bios_caps();
    if (caps & CAPS_30LINE)
        crt_bios(0xFF02);
    else if (caps & CAPS_EXT2_MODE)
        crt_bios(0x180B, kExt2Signature);
}
