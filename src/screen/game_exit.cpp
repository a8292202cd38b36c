/*
 * Ends the game: game_exit stops the sound, restores the screen and text, prints the banner and
 * the message for its code, and terminates the process with that code. The printing comes after
 * text_restore, so the lines land on the restored text screen instead of being overwritten by it.
 */
#include "screen/game_exit.h"

#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "machine/bus.h"
#include "sound/sound.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

void console_write(const char* text) {
    for (const char* p = text; *p; ++p) {
        Regs r;
        // Int 29h prints the byte in AL, so a two-byte Shift-JIS character takes two calls; the
        // cast keeps bytes above 7Fh from sign-extending into AH.
        r.ax = uint8_t(*p);
        int86(0x29, r);
    }
}

}  // namespace

const char* exit_banner() {
    return "ZOLTRAX version 1.00  -  a sample game of VANTA.LIB\r\n"
           "Copyright (C) 2026 the ZOLTRAX developers. All rights reserved.\r\n"
           "\r\n";
}

const char* exit_message(int16_t code) {
    switch (code) {
    case 0: return "";
    case ERR_NO_MEMORY:  // "メモリが足りません."
        return "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1.\r\n\r\n";
    case ERR_FILE_MISSING:  // "必要なファイルが見つかりません."
        return "\x95\x4b\x97\x76\x82\xc8\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8"
               "\x82\xdc\x82\xb9\x82\xf1.\r\n\r\n";
    case ERR_RACE_FAILED:
    default:  // "原因不明のエラーが発生しました."
        return "\x8c\xb4\x88\xf6\x95\x73\x96\xbe\x82\xcc\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5"
               "\x82\xdc\x82\xb5\x82\xbd.\r\n\r\n";
    }
}

void game_exit(int16_t code) {
    sound_silence();
    flush_key_buffer();
    pack_remove();
    // The heap's DOS block stays allocated until the process ends, so the
    // saved user characters and text screen below can still be read.
    mem_heap_init(0, 0);
    file_buffer_size = 0;
    vsync_end();
    page_clear();
    screen_restore_from_ems();
    draw_page_select(0);
    display_page_select(0);
    text_clear();
    cg_restore();
    cursor_show();
    text_restore();
    // Clears one bit only; the other flags in this BIOS byte keep their values.
    pokeb(0, BIOS_GAME_FLAGS, uint8_t(peekb(0, BIOS_GAME_FLAGS) & ~GAME_RUNNING_BIT));
    console_write(exit_banner());
    console_write(exit_message(code));
    Regs r;
    // AH is 4Ch and AL the code's low byte: -1 gives 4CFFh, so a negative code leaves AH intact.
    r.ax = uint16_t(0x4C00 | uint8_t(code));
    int86(0x21, r);
    // DOS does not come back from function 4Ch.
    for (;;) machine_idle();
}
