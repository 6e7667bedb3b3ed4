#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "os_io.h"
#include "shift_jis.h"

namespace faro {

namespace {

/// The most bytes handed to one _read or _write call, whose count is an unsigned int.
constexpr std::size_t kMaxChunk = 1U << 30;

unsigned chunk_of(std::size_t size) {
  return static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk);
}

/// The code page of faro's text: Shift_JIS.
constexpr UINT kCodePage = 932;

/// UTF-16 text on its way to or from the console. Static, to keep it off a small stack.
wchar_t wide_text[8192];
constexpr std::size_t kWideCapacity = sizeof wide_text / sizeof wide_text[0];

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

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

bool write_console(int fd, const char* text, std::size_t size) {
  // The console shows UTF-16 the same whatever its code page, so the text goes out as
  // UTF-16, a piece at a time. Every byte becomes at most one UTF-16 unit, and each piece
  // ends between two characters.
  const HANDLE console = handle_of(fd);
  while (size > 0) {
    std::size_t piece = size < kWideCapacity ? size : kWideCapacity;
    if (piece < size) piece = whole_characters(text, piece);
    const int units = ::MultiByteToWideChar(kCodePage, 0, text, static_cast<int>(piece), wide_text,
                                            static_cast<int>(kWideCapacity));
    if (units <= 0) return false;
    for (DWORD done = 0; done < static_cast<DWORD>(units);) {
      DWORD written = 0;
      if (!::WriteConsoleW(console, wide_text + done, static_cast<DWORD>(units) - done, &written,
                           nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    text += piece;
    size -= piece;
  }
  return true;
}

std::ptrdiff_t read_console(int fd, char* buffer, std::size_t capacity) {
  // Read what was typed as UTF-16, so that the console's own code page plays no part, and
  // hand it on as code page 932 bytes, as a console of that code page delivers it. A
  // character that code page 932 lacks becomes its default character "?", never a digit
  // by a best-fit mapping. Each UTF-16 unit becomes at most two bytes.
  std::size_t units = capacity / 2;
  if (units > kWideCapacity) units = kWideCapacity;
  DWORD count = 0;
  if (!::ReadConsoleW(handle_of(fd), wide_text, static_cast<DWORD>(units), &count, nullptr)) {
    errno = EIO;
    return -1;
  }
  if (count == 0) return 0;
  const int bytes =
      ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide_text, static_cast<int>(count),
                            buffer, static_cast<int>(capacity), nullptr, nullptr);
  if (bytes <= 0) {
    errno = EIO;
    return -1;
  }
  return bytes;
}

void use_binary_streams() {
  ::_setmode(kStdin, _O_BINARY);
  ::_setmode(kStdout, _O_BINARY);
  ::_setmode(kStderr, _O_BINARY);
}

bool same_console(int fd, int other) {
  // A process has one console at most: two handles that are consoles are both it.
  return is_console(fd) && is_console(other);
}

std::size_t typed_ahead(int /*fd*/) {
  // The console echoes a typed line only as ReadConsoleW takes it, after any output
  // written before the read: no typed text has been echoed ahead of it.
  return 0;
}

Echo console_echo(int fd) {
  DWORD mode = 0;
  if (!::GetConsoleMode(handle_of(fd), &mode)) return Echo::kNothing;
  return (mode & ENABLE_ECHO_INPUT) != 0 ? Echo::kEverything : Echo::kNothing;
}

bool is_console(int fd) {
  // _isatty also says yes for other character devices such as NUL; only a handle that
  // answers GetConsoleMode is a console.
  const HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace faro
