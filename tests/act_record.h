// FARO_RECORD=PATH as the tests' preloaded libraries and fault libraries write it: each act
// they make (a fault, a cut write, a stop) appends one line to the file PATH, so that a
// test can tell what its arrangement did, and fail when it did nothing. Without
// FARO_RECORD nothing is written.
#ifndef FARO_TESTS_ACT_RECORD_H_
#define FARO_TESTS_ACT_RECORD_H_

#include <cerrno>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace faro_record {

/// Appends the line "WHAT DETAIL" (or "WHAT" when `detail` is empty) to the record. On
/// POSIX systems the file is opened, written and closed by the system calls themselves,
/// not by the C library's functions that the preloaded libraries stand in front of, and
/// with nothing that a signal handler could not do; errno is kept.
inline void note(std::string_view what, std::string_view detail = {}) {
  const char* const path = std::getenv("FARO_RECORD");
  if (path == nullptr || *path == '\0') return;
  char line[128];
  std::size_t size = what.copy(line, sizeof line - 2);
  if (!detail.empty()) {
    line[size++] = ' ';
    size += detail.copy(line + size, sizeof line - 1 - size);
  }
  line[size++] = '\n';
  const int saved = errno;
#ifdef _WIN32
  const int fd = ::_open(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd >= 0) {
    static_cast<void>(::_write(fd, line, static_cast<unsigned>(size)));
    ::_close(fd);
  }
#else
  const long fd =
      ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    static_cast<void>(::syscall(SYS_write, fd, line, size));
    static_cast<void>(::syscall(SYS_close, fd));
  }
#endif
  errno = saved;
}

/// The same for an act with a number, "WHAT N".
inline void note(std::string_view what, unsigned long number) {
  char digits[24];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  note(what, std::string_view(digits + at, sizeof digits - at));
}

}  // namespace faro_record

#endif  // FARO_TESTS_ACT_RECORD_H_
