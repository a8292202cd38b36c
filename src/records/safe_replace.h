#pragma once
// Files saved so that a complete copy stands on disk at every moment (the
// record book, the replays). A save writes the new file under a temporary
// name, which may hold a partial file and is never read; once it is checked
// complete it is renamed to the recovery name; then the old file is deleted
// and the recovery copy renamed into its place. The next save or load
// finishes a save that was cut short: the temporary file is never the only
// copy and goes, and a recovery copy its owner finds complete goes in place
// of the file it was made for.
#include <cstdint>

#include "files/dos_calls.h"

struct SafeReplaceNames {
    char temp[PATH_BYTES];
    char recovery[PATH_BYTES];
    char aside[PATH_BYTES];  // where a recovery copy its owner refuses is kept
};

// Writes the new file's bytes to the current file; false when a write failed.
using NewFileBody = bool (*)();

// Saves `path` anew: `write_body` writes into the created temporary file,
// which is complete when it then holds `size` bytes. 0; ERR_CREATE_FAILED
// when the temporary file cannot be made; ERR_WRITE_FAILED when it is not
// complete (it goes, the old file stays) or a rename fails (the old file
// stays, or the recovery copy for the next finish).
int16_t safe_replace(const char* path, const SafeReplaceNames& names, NewFileBody write_body, int32_t size);

// Finishing a save cut short, first step: the temporary file goes. 1 when a
// recovery copy is there, opened as the current file for its owner to check
// and close; else 0.
int16_t safe_replace_open_recovery(const SafeReplaceNames& names);
// A recovery copy its owner refused (not a file a save made, or one that
// cannot be read, a link to nothing among them) goes out of the way under
// the aside name, an older one there deleted first; it is never deleted
// itself, since it may be the only copy left. The standard error handle
// says so. 1 when a copy was set aside, else 0.
int16_t safe_replace_set_aside(const SafeReplaceNames& names);
// Puts the recovery copy in the place of `path`, the old file deleted
// first: 1, or 0 when the rename fails (the copy stays for the next finish).
int16_t safe_replace_commit(const SafeReplaceNames& names, const char* path);
