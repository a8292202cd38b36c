#include "host/monitor/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string output_error(const std::string& path, int err) {
    // Opening a pipe's writing end without waiting gives ENXIO when no one reads.
    const char* why = err == ENXIO ? "no process reads from it" : std::strerror(err);
    return "cannot write " + path + ": " + why;
}

namespace {

// The file at `path` opened for writing with `flags` besides; writes wait
// as usual once it is open.
int open_for_writing(const std::string& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | flags, 0644);
    if (fd >= 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
    error = output_error(path, errno);
    if (fd >= 0) ::close(fd);
    return -1;
}

// `fd`, open for writing `path`, as a stream; null with `error` set (and
// `fd` closed) when it cannot be one.
std::FILE* stream_of(int fd, const std::string& path, std::string& error) {
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        error = output_error(path, errno);
        ::close(fd);
    }
    return file;
}

}  // namespace

std::FILE* open_output_file(const std::string& path, std::string& error) {
    return stream_of(open_for_writing(path, O_TRUNC, error), path, error);
}

int open_output_over(const std::string& path, std::string& error) { return open_for_writing(path, 0, error); }

std::FILE* open_output_stream_over(const std::string& path, std::string& error) {
    return stream_of(open_output_over(path, error), path, error);
}

bool buffer_output_file(std::FILE* file, std::unique_ptr<char[]>& buffer, size_t bytes) {
    if (!buffer) buffer = std::make_unique<char[]>(bytes);
    return std::setvbuf(file, buffer.get(), _IOFBF, bytes) == 0;
}
