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

std::FILE* open_output_file(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = output_error(path, errno);
        return nullptr;
    }
    // Writes wait as usual once the file is open.
    std::FILE* file = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        error = output_error(path, errno);
        ::close(fd);
    }
    return file;
}

bool buffer_output_file(std::FILE* file, std::unique_ptr<char[]>& buffer, size_t bytes) {
    if (!buffer) buffer = std::make_unique<char[]>(bytes);
    return std::setvbuf(file, buffer.get(), _IOFBF, bytes) == 0;
}
