#include "records/safe_replace.h"

#include "files/buffered_file.h"
#include "files/result_codes.h"

int16_t safe_replace(const char* path, const SafeReplaceNames& names, NewFileBody write_body, int32_t size) {
    // A temporary file left by a save cut short goes first. The new one is
    // made only where nothing has its name: whatever stands there still (a
    // link, a file planted since, one that cannot be deleted) is never
    // opened, emptied or written through.
    sys_delete(names.temp);
    if (!file_create_new(names.temp)) return ERR_CREATE_FAILED;
    bool complete = write_body();
    // The buffer's last bytes reach the disk here; the size shows whether
    // they all did.
    if (complete) {
        file_flush();
        complete = file_size() == size;
    }
    if (!file_close()) complete = false;
    if (!complete || sys_rename(names.temp, names.recovery) != 0) {
        sys_delete(names.temp);
        return ERR_WRITE_FAILED;
    }
    // The old file goes only once the complete new one stands as the
    // recovery copy.
    return safe_replace_commit(names, path) ? 0 : ERR_WRITE_FAILED;
}

int16_t safe_replace_open_recovery(const SafeReplaceNames& names) {
    sys_delete(names.temp);
    return file_ropen(names.recovery);
}

int16_t safe_replace_set_aside(const SafeReplaceNames& names) {
    // No recovery copy (the usual case) leaves an older one set aside alone.
    int16_t moved = sys_rename(names.recovery, names.aside);
    if (moved == -int16_t(DOS_ACCESS_DENIED)) {
        sys_delete(names.aside);
        moved = sys_rename(names.recovery, names.aside);
    }
    if (moved != 0) return 0;
    sys_error_line({names.recovery, " is no complete save and was set aside as ", names.aside});
    return 1;
}

int16_t safe_replace_commit(const SafeReplaceNames& names, const char* path) {
    sys_delete(path);
    return sys_rename(names.recovery, path) == 0 ? 1 : 0;
}
