/*
 * Puts the heap, current file, pack and program prefix state back to startup values.
 */
#include "files/files_reset.h"

#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"

void files_reset() {
    mem_heap_init(0, 0);
    current_file_reset();
    pack_reset();
    sys_psp_forget();
}
