// A library that the end-to-end tests preload into faro: the first time faro reads a
// terminal, once its wait has found a line there and before the read takes it, it does
// what Ctrl-Z does at that moment: the terminal throws the line away, and faro is stopped
// (SIGTSTP). The resume then finds nothing to read, and faro must ask its question again
// rather than wait in the read. It records "stopped before the read" in FARO_RECORD's file
// (act_record.h).
#include <dlfcn.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "act_record.h"

namespace {

/// Whether the line has been thrown away already: only the first read of a terminal's is.
bool thrown_away = false;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read =
      reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
  if (!thrown_away && ::isatty(fd) == 1) {
    thrown_away = true;
    const int saved = errno;
    faro_record::note("stopped before the read");
    ::tcflush(fd, TCIFLUSH);
    ::kill(::getpid(), SIGTSTP);
    errno = saved;
  }
  return real_read(fd, buffer, count);
}
