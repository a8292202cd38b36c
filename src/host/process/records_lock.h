#pragma once
// Keeps a second running copy of the program off the record book and the
// replays it uses: an advisory lock (flock) on the file "zolt.lck" in the
// records folder, held from start to end of the run, with the holder's
// process id written in it so that a copy turned away can say who has it.
// The lock file stays in the folder; only the lock says whether it is held.
#include <sys/types.h>

#include <string>

class RecordsLock {
public:
    enum class Outcome {
        Held,        // this run holds the lock
        InUse,       // another running copy holds it
        Unlockable,  // the folder holds no lock file and none can be made: nothing there can be saved either
    };

    RecordsLock() = default;
    ~RecordsLock();
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;

    Outcome take(const std::string& folder);

    // The lock file's path (after take).
    const std::string& path() const { return path_; }
    // InUse: the process id written by the holder; 0 when it has written none yet.
    pid_t holder() const { return holder_; }

private:
    int fd_ = -1;
    std::string path_;
    pid_t holder_ = 0;
};
