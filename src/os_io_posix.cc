#include <unistd.h>

#include <cerrno>

#include "os_io.h"

namespace faro {

bool FdSink::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::ptrdiff_t FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, capacity);
    if (count >= 0 || errno != EINTR) return count;
  }
}

void use_binary_streams() {}

bool is_console(int fd) { return ::isatty(fd) == 1; }

}  // namespace faro
