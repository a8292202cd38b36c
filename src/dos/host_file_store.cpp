#include "host_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "dos_error.h"
#include "rename_no_replace.h"

namespace pc98 {

namespace fs = std::filesystem;

namespace {

bool ascii_iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The DOS error for a host call on `path` that failed with `err`.
uint16_t dos_error(const std::string& path, int err) {
    switch (err) {
    case ENOENT: {
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        return (parent.empty() || fs::is_directory(parent, ec)) ? DosError::kFileNotFound : DosError::kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG: return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE: return DosError::kTooManyOpenFiles;
    case EEXIST: return DosError::kFileExists;
    default: return DosError::kAccessDenied;
    }
}

// A DOS stamp holds no time before 1980; earlier ones read as its start.
constexpr int kStampEpochYear = 80;  // years since 1900

class HostFile : public StoreFile {
public:
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() override { ::close(fd_); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    ssize_t read_at(uint8_t* dst, size_t n, uint32_t at) override { return ::pread(fd_, dst, n, off_t(at)); }
    ssize_t write_at(const uint8_t* src, size_t n, uint32_t at) override { return ::pwrite(fd_, src, n, off_t(at)); }
    int truncate(uint32_t size) override { return ::ftruncate(fd_, off_t(size)); }
    uint64_t size() const override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    std::optional<DosStamp> stamp() const override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        std::tm tm{};
        const std::time_t t = st.st_mtime;
        localtime_r(&t, &tm);
        if (tm.tm_year < kStampEpochYear) tm = std::tm{0, 0, 0, 1, 0, kStampEpochYear, 0, 0, 0, 0, nullptr};
        return DosStamp{uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)),
                        uint16_t(((tm.tm_year - kStampEpochYear) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday)};
    }
    bool set_stamp(DosStamp stamp) override {
        std::tm tm{};
        tm.tm_sec = (stamp.time & 0x1F) * 2;
        tm.tm_min = (stamp.time >> 5) & 0x3F;
        tm.tm_hour = stamp.time >> 11;
        tm.tm_mday = stamp.date & 0x1F;
        tm.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
        tm.tm_year = (stamp.date >> 9) + kStampEpochYear;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        const struct timespec times[2] = {{t, 0}, {t, 0}};  // access and modification
        return ::futimens(fd_, times) == 0;
    }

private:
    int fd_;
};

// The name in `folder` that is `name` but for ASCII case; `name` when none is.
fs::path matching(const std::vector<std::string>& folder, const fs::path& name) {
    const std::string wanted = name.string();
    const auto match =
        std::find_if(folder.begin(), folder.end(), [&](const std::string& n) { return ascii_iequal(n, wanted); });
    return match != folder.end() ? fs::path(*match) : name;
}

}  // namespace

const HostFileStore::Listing* HostFileStore::listing(const std::string& folder) const {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    Listing& kept = listings_[folder];
    if (!kept.names.empty() && kept.device == st.st_dev && kept.inode == st.st_ino &&
        kept.modified.tv_sec == st.st_mtim.tv_sec && kept.modified.tv_nsec == st.st_mtim.tv_nsec)
        return &kept;
    kept = Listing{st.st_dev, st.st_ino, st.st_mtim, {}};
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        kept.names.push_back(it->path().filename().string());
    // An empty folder is read again each time, which costs little.
    return &kept;
}

std::string HostFileStore::resolve(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return path;
    // Not there as written. Most often the folder is, and only the name is
    // to be matched, against the folder's listing, ignoring ASCII case.
    const fs::path given(path);
    const fs::path parent = given.parent_path();
    if (given.has_filename())
        if (const Listing* folder = listing(parent.empty() ? "." : parent.string()))
            return (parent / matching(folder->names, given.filename())).string();
    // Else each missing component is matched in the listing of its folder.
    fs::path resolved = given.root_path();
    for (const fs::path& part : given.relative_path()) {
        const fs::path next = resolved / part;
        const Listing* folder =
            ::stat(next.c_str(), &st) == 0 ? nullptr : listing(resolved.empty() ? "." : resolved.string());
        resolved = folder ? resolved / matching(folder->names, part) : next;
    }
    return resolved.string();
}

std::string HostFileStore::where(const std::string& path) const {
    const std::string host = resolve(path);
    std::error_code ec;
    const fs::path shown = fs::absolute(host, ec);
    return ec ? host : shown.lexically_normal().string();
}

std::unique_ptr<StoreFile> HostFileStore::open(const std::string& path, int flags, StoreError& error) {
    const std::string host = resolve(path);
    if (flags & O_CREAT) forget_listings();
    // Without O_NONBLOCK, opening a named pipe waits for its other end. A
    // file is never created through a symbolic link: the link could make it
    // anywhere, and the name would then stand for a file outside the folder.
    const int nofollow = (flags & O_CREAT) ? O_NOFOLLOW : 0;
    const int fd = ::open(host.c_str(), flags | nofollow | O_CLOEXEC | O_NONBLOCK, 0644);
    int err = errno;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            err = errno;
        } else if (!S_ISREG(st.st_mode)) {
            err = S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
        } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            err = errno;
        } else {
            return std::make_unique<HostFile>(fd);
        }
        ::close(fd);
    }
    // A directory is there but refuses; anything else that is no regular
    // file (a pipe, a device) counts as no file at all.
    if (err == EISDIR)
        error = {DosError::kAccessDenied, err};
    else if (err == kNotRegular)
        error = {DosError::kFileNotFound, err};
    else
        error = {dos_error(host, err), err};
    return nullptr;
}

StoreError HostFileStore::remove(const std::string& path) {
    const std::string host = resolve(path);
    struct stat st {};
    // Deleting what is not there is usual (a file about to be made anew) and
    // no failure to report, also where a read-only volume would refuse it. A
    // symbolic link goes itself, whatever it points at (nothing, a file
    // elsewhere): its target is never touched.
    if (::lstat(host.c_str(), &st) != 0) return {dos_error(host, errno), 0};
    // A directory or device under the name of a file is no file to delete:
    // refused, and said.
    if (S_ISDIR(st.st_mode)) return {DosError::kAccessDenied, EISDIR};
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return {DosError::kAccessDenied, kNotRegular};
    const int done = ::unlink(host.c_str());
    const int err = errno;
    // Only a call that may have changed the folder makes its listing old.
    forget_listings();
    if (done != 0) return {dos_error(host, err), err == ENOENT ? 0 : err};
    return {};
}

StoreError HostFileStore::rename(const std::string& from, const std::string& to) {
    const std::string source = resolve(from);
    const std::string target = resolve(to);
    struct stat st {};
    // A symbolic link is renamed itself, as it is deleted.
    if (::lstat(source.c_str(), &st) != 0) return {dos_error(source, errno), 0};
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return {DosError::kAccessDenied, 0};
    const int done = rename_no_replace(source.c_str(), target.c_str());
    const int err = errno;
    forget_listings();
    // As on DOS, an existing target is not replaced: delete it first.
    if (done != 0 && err == EEXIST) return {DosError::kAccessDenied, 0};
    if (done != 0) return {dos_error(target, err), err};
    return {};
}

}  // namespace pc98
