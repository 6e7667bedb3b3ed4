#include "os_io.h"

#include <cerrno>

namespace faro {

bool FdSink::write(const char* data, std::size_t size) {
  while (size > 0) {
    const std::ptrdiff_t written = write_some(fd_, data, size);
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
    const std::ptrdiff_t count = read_some(fd_, buffer, capacity);
    if (count >= 0 || errno != EINTR) return count;
  }
}

}  // namespace faro
