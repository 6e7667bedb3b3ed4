#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "os_io.h"

namespace faro {

namespace {

/// The most bytes handed to one _read or _write call, whose count is an unsigned int.
constexpr std::size_t kMaxChunk = 1U << 30;

}  // namespace

bool FdSink::write(const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk);
    const int written = ::_write(fd_, data, chunk);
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
  const unsigned chunk = static_cast<unsigned>(capacity < kMaxChunk ? capacity : kMaxChunk);
  for (;;) {
    const int count = ::_read(fd_, buffer, chunk);
    if (count >= 0) return count;
    // A pipe whose writer has gone reads as a broken pipe: that is the end of the input.
    if (errno == EPIPE) return 0;
    if (errno != EINTR) return -1;
  }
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
