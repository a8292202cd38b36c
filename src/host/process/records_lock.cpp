#include "host/process/records_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
constexpr const char* kLockName = "zolt.lck";
}

RecordsLock::~RecordsLock() {
    if (fd_ >= 0) ::close(fd_);
}

RecordsLock::Outcome RecordsLock::take(const std::string& folder) {
    path_ = (folder.empty() ? std::string(".") : folder) + "/" + kLockName;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // A folder that cannot be written may still hold a lock file to read.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) return Outcome::Unlockable;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const bool held_elsewhere = errno == EWOULDBLOCK;
        char text[24] = {};
        const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
        holder_ = n > 0 ? pid_t(std::strtol(text, nullptr, 10)) : 0;
        ::close(fd_);
        fd_ = -1;
        return held_elsewhere ? Outcome::InUse : Outcome::Unlockable;
    }
    // A lock file that cannot be written still locks; a second copy then
    // only cannot name the holder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool named =
        ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    return Outcome::Held;
}
