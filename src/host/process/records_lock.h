#pragma once
// Keeps a second running copy of the program off the record book and the
// replays it uses: an advisory lock (flock) on the file "zolt.lck" in the
// records folder, held from start to end of the run, with the holder's
// process id written in it so that a copy turned away can say who has it.
// The lock file stays in the folder; only the lock says whether it is held.
// It is never opened through a symbolic link: a link planted in its place
// could point every copy at a different file, and none would keep the others out.
#include <sys/types.h>

#include <string>

class RecordsLock {
public:
    enum class Outcome {
        Held,        // this run holds the lock
        InUse,       // another running copy holds it
        Refused,     // the folder can be written but no lock can be had there (reason())
        Unlockable,  // the folder holds no lock file and none can be made: nothing there can be saved either
    };

    RecordsLock() = default;
    ~RecordsLock();
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;

    // Takes the lock of `folder`, letting go of one held before.
    Outcome take(const std::string& folder);

    // The lock file's path (after take).
    const std::string& path() const { return path_; }
    // InUse: the process id the holder wrote in the lock file; 0 when none
    // could be read there.
    pid_t holder() const { return holder_; }
    // Refused: why, as a phrase ("a symbolic link", or the system's reason).
    const std::string& reason() const { return reason_; }

private:
    Outcome refuse(const std::string& folder, int err);

    int fd_ = -1;
    std::string path_;
    pid_t holder_ = 0;
    std::string reason_;
};
