#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "os_io.h"

namespace faro {

namespace {

/// The most bytes handed to one _read or _write call, whose count is an unsigned int.
constexpr std::size_t kMaxChunk = 1U << 30;

unsigned chunk_of(std::size_t size) {
  return static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk);
}

}  // namespace

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, chunk_of(size));
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity) {
  const int count = ::_read(fd, buffer, chunk_of(capacity));
  // A pipe whose writer has gone reads as a broken pipe: that is the end of the input.
  if (count < 0 && errno == EPIPE) return 0;
  return count;
}

void use_binary_streams() {
  ::_setmode(kStdin, _O_BINARY);
  ::_setmode(kStdout, _O_BINARY);
  ::_setmode(kStderr, _O_BINARY);
}

bool is_console(int fd) {
  // _isatty also says yes for other character devices such as NUL; only a handle that
  // answers GetConsoleMode is a console.
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace faro
