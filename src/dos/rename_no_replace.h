#pragma once
// A rename that never replaces what stands under the new name, a link to
// nothing included, as DOS's rename never does.

namespace pc98 {

// How the rename makes sure nothing stands under the new name.
enum class NameCheck {
    // The kernel's check, made in the same step as the rename; a look first
    // where the kernel or the file system has none.
    Kernel,
    // A look first: a file put there between the look and the rename is
    // still replaced.
    LookFirst,
};

// Renames `source` to `target`: 0, or -1 with errno set (EEXIST when
// something has the name). `before_rename`, when given, runs once the rename
// is decided, just before the call that renames.
int rename_no_replace(const char* source, const char* target, NameCheck check = NameCheck::Kernel,
                      void (*before_rename)() = nullptr);

}  // namespace pc98
