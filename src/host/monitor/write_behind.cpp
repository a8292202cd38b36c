/*
 * Pushes buffers out through write(), looping until the system has taken every byte or a write
 * fails; once one has failed, WriteBehind skips the buffers after it.
 */
#include "host/monitor/write_behind.h"

#include <cerrno>

#include <unistd.h>

int write_all(int fd, const uint8_t* bytes, size_t n, uint64_t& reached) {
    while (n > 0) {
        const ssize_t took = ::write(fd, bytes, n);
        // A signal that interrupts before any byte is taken is no failure; the same bytes are
        // tried again.
        if (took < 0 && errno == EINTR) continue;
        if (took <= 0) return took < 0 ? errno : EIO;
        reached += uint64_t(took);
        bytes += took;
        n -= size_t(took);
    }
    return 0;
}

WriteBehind::WriteBehind(int fd, size_t room)
    : fd_(fd), thread_(room, [this](const std::vector<uint8_t>& bytes) {
          if (error() != 0) return;
          if (const int err = write_all(fd_, bytes.data(), bytes.size(), reached_))
              error_.store(err, std::memory_order_release);
      }) {}
