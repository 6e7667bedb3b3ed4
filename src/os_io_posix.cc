#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "os_io.h"

namespace faro {

namespace {

/// Waits until `fd` is ready for `events` (POLLIN or POLLOUT). A descriptor that another
/// program left non-blocking answers EAGAIN instead of waiting; this is the wait it skipped.
/// Returns false, with errno set, if the wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

/// Whether a call failed only because its descriptor is non-blocking and not ready.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  for (;;) {
    const std::ptrdiff_t written = ::write(fd, data, size);
    if (written >= 0 || !would_block()) return written;
    if (!wait_until_ready(fd, POLLOUT)) return -1;
  }
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const std::ptrdiff_t count = ::read(fd, buffer, capacity);
    if (count >= 0 || !would_block()) return count;
    if (!wait_until_ready(fd, POLLIN)) return -1;
  }
}

void use_binary_streams() {}

bool is_console(int fd) { return ::isatty(fd) == 1; }

}  // namespace faro
