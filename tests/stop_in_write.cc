// A library that the end-to-end tests preload into faro: it stops faro inside its writes to
// a terminal, as Ctrl-Z or a write from the background does, at the moments that
// FARO_STOP_WRITES=N:MOMENT[,N:MOMENT]... names, N counting faro's write calls to a
// terminal from 1. MOMENT "before" stops the Nth before its first byte, which then fails
// with EINTR, as a write that a signal interrupts before it wrote anything; "after-half"
// writes half its bytes and reports so, and stops the call that goes on with the rest
// before its first byte; "after-all" writes all its bytes and stops before it returns.
// Each stop is recorded in FARO_RECORD's file (act_record.h): "stopped write N before its
// first byte", "after half its bytes" or "after all its bytes".
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "act_record.h"

namespace {

/// Where in a write faro is stopped.
enum class Moment { kNone, kBefore, kAfterHalf, kAfterAll };

/// The moment FARO_STOP_WRITES names for the `number`th write to a terminal.
Moment moment_of(unsigned long number) {
  const char* text = std::getenv("FARO_STOP_WRITES");
  while (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*end != ':') std::_Exit(99);
    const char* const moment = end + 1;
    const std::size_t size = std::strcspn(moment, ",");
    if (n == number) {
      if (size == 6 && std::strncmp(moment, "before", size) == 0) return Moment::kBefore;
      if (size == 10 && std::strncmp(moment, "after-half", size) == 0) return Moment::kAfterHalf;
      if (size == 9 && std::strncmp(moment, "after-all", size) == 0) return Moment::kAfterAll;
      std::_Exit(99);
    }
    text = moment[size] == ',' ? moment + size + 1 : nullptr;
  }
  return Moment::kNone;
}

/// Stops faro as Ctrl-Z does; its handler returns once it has been resumed.
void stop(const char* what, unsigned long number) {
  faro_record::note(what, number);
  const int saved = errno;
  ::kill(::getpid(), SIGTSTP);
  errno = saved;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write =
      reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
  static unsigned long writes = 0;
  // The write that goes on with the rest of one cut after half its bytes, if any.
  static unsigned long cut = 0;
  if (count == 0 || (fd != STDOUT_FILENO && fd != STDERR_FILENO) || ::isatty(fd) != 1) {
    return real_write(fd, data, count);
  }
  const unsigned long number = ++writes;
  if (cut != 0) {
    stop("stopped write after half its bytes:", cut);
    cut = 0;
    errno = EINTR;
    return -1;
  }
  switch (moment_of(number)) {
    case Moment::kBefore:
      stop("stopped write before its first byte:", number);
      errno = EINTR;
      return -1;
    case Moment::kAfterHalf:
      if (count < 2) std::_Exit(99);
      cut = number;
      return real_write(fd, data, count / 2);
    case Moment::kAfterAll: {
      const ssize_t written = real_write(fd, data, count);
      stop("stopped write after all its bytes:", number);
      return written;
    }
    case Moment::kNone:
      break;
  }
  return real_write(fd, data, count);
}
