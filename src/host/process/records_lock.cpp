#include "host/process/records_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char* kLockName = "zolt.lck";

// The process id at the start of the lock file's text; 0 when it holds none.
pid_t read_holder(int fd) {
    char text[24] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    pid_t pid = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (pid > (pid_t(1) << 22)) return 0;  // past any process id
        pid = pid_t(pid * 10 + (text[i] - '0'));
    }
    return pid;
}

}  // namespace

RecordsLock::~RecordsLock() {
    if (fd_ >= 0) ::close(fd_);
}

RecordsLock::Outcome RecordsLock::refuse(const std::string& folder, int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Where nothing can be written nothing can be lost: the run may go on.
    if (::access(folder.c_str(), W_OK) != 0) return Outcome::Unlockable;
    struct stat st {};
    reason_ = (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ? "a symbolic link" : std::strerror(err);
    return Outcome::Refused;
}

RecordsLock::Outcome RecordsLock::take(const std::string& folder) {
    if (fd_ >= 0) ::close(fd_);
    holder_ = 0;
    reason_.clear();
    const std::string dir = folder.empty() ? std::string(".") : folder;
    path_ = dir + "/" + kLockName;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // A folder that cannot be written may still hold a lock file to read.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) return refuse(dir, errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return refuse(dir, errno);
    if (!S_ISREG(st.st_mode)) return refuse(dir, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK) return refuse(dir, err);
        holder_ = read_holder(fd_);
        ::close(fd_);
        fd_ = -1;
        return Outcome::InUse;
    }
    // A lock file that cannot be written still locks; a second copy then
    // only cannot name the holder. The pid goes over the old text, which is
    // then cut to it: a file emptied and closed would be written to the
    // disk at once by a file system that guards replaced files (ext4), at
    // every start.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool named =
        ::pwrite(fd_, pid.data(), pid.size(), 0) == ssize_t(pid.size()) && ::ftruncate(fd_, off_t(pid.size())) == 0;
    return Outcome::Held;
}
