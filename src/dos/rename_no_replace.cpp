/*
 * Renames a file only where the target name is free, by the kernel's atomic check where there is
 * one and otherwise by looking first.
 */
#include "rename_no_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace pc98 {

namespace {

int rename_after_look(const char* source, const char* target, void (*before_rename)()) {
    struct stat st {};
    // lstat does not follow links, so a link to nothing counts as a name in use.
    if (::lstat(target, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (before_rename) before_rename();
    return ::rename(source, target);
}

}  // namespace

int rename_no_replace(const char* source, const char* target, NameCheck check, void (*before_rename)()) {
#if defined(__GLIBC__) && defined(RENAME_NOREPLACE)
    if (check == NameCheck::Kernel) {
        if (before_rename) before_rename();
        if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 0;
        // Refused for the flag itself: no such check here.
        if (errno != EINVAL && errno != ENOSYS) return -1;
        // The callback has already run above; null keeps it from running twice.
        return rename_after_look(source, target, nullptr);
    }
#else
    (void)check;
#endif
    return rename_after_look(source, target, before_rename);
}

}  // namespace pc98
