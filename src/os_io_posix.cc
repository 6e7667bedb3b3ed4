#include <unistd.h>

#include "os_io.h"

namespace faro {

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity) {
  return ::read(fd, buffer, capacity);
}

void use_binary_streams() {}

bool is_console(int fd) { return ::isatty(fd) == 1; }

}  // namespace faro
