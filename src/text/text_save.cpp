/*
 * Keeps one copy of the whole text screen, both planes, in expanded memory or, if the caller
 * allows it, in a memory block. text_save records the handle or segment in text_saved, and
 * text_restore uses it to copy the screen back and release the storage. save_state links the two:
 * a second save is refused until the first has been restored.
 */
#include "files/ems_calls.h"
#include "files/heap.h"
#include "text/text_layer.h"

namespace {
constexpr uint16_t kNothingSaved = 0;
constexpr uint16_t kSavedInBlock = 1;
constexpr uint16_t kSavedInEms = 2;

constexpr FarPtr kTextScreen{text_segment, 0};

bool save_to_ems() {
    if (!ems_exists()) return false;
    const uint16_t handle = ems_alloc(TEXT_SCREEN_BYTES);
    if (handle == 0) return false;
    if (ems_write(handle, 0, kTextScreen, TEXT_SCREEN_BYTES) != 0) {
        ems_free(handle);
        return false;
    }
    // Recorded only once the copy has succeeded, so a failed attempt leaves save_state at 0 and
    // the memory block can still be tried.
    text_saved.save_block = handle;
    text_saved.save_state = kSavedInEms;
    return true;
}

bool save_to_block() {
    const uint16_t block = mem_alloc_para(TEXT_SCREEN_BYTES / 16);
    if (block == 0) return false;
    far_copy(block, 0, text_segment, 0, TEXT_SCREEN_BYTES);
    text_saved.save_block = block;
    text_saved.save_state = kSavedInBlock;
    return true;
}
}  // namespace

int text_save(int allow_block) {
    if (text_saved.save_state != kNothingSaved) return 0;
    if (!save_to_ems() && !(allow_block && save_to_block())) return 0;
    text_saved.saved_fkey = text_fkey_state();
    text_cursor_get(text_saved.saved_column, text_saved.saved_row);
    text_bios_save();
    return 1;
}

int text_restore() {
    if (text_saved.save_state == kNothingSaved) return 0;
    text_bios_restore();
    if (text_saved.saved_fkey != 0)
        fkey_line_show();
    else
        fkey_line_hide();
    cursor_show();
    text_cursor_at(text_saved.saved_column, text_saved.saved_row);

    if (text_saved.save_state == kSavedInEms) {
        // A failed read leaves the handle and save_state untouched, so the copy is still held and
        // a later call can try again.
        if (ems_read(text_saved.save_block, 0, kTextScreen, TEXT_SCREEN_BYTES) != 0) return 0;
        ems_free(text_saved.save_block);
    } else {
        far_copy(text_segment, 0, text_saved.save_block, 0, TEXT_SCREEN_BYTES);
        mem_free(text_saved.save_block);
    }
    text_saved.save_state = kNothingSaved;
    return 1;
}
