// A library that the end-to-end tests preload into faro: the first write to a console that
// leaves text open on its line, the first prompt, does not return until standard input,
// typed at a console, has something to read, or a signal arrives. A typist who answers the
// moment the prompt shows then always types while faro is still inside that write, the
// moment that a loaded machine makes likely and an idle one rare. It records "held prompt"
// in FARO_RECORD's file (act_record.h) when it holds the write, and "typed while held" when
// what was typed let it go.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "act_record.h"

namespace {

/// How long the write is held at most, so that a test that never types does not hang.
constexpr int kHoldLimitMs = 20000;

/// Whether the prompt has been held already: only the first is.
bool held = false;

/// Waits until standard input has something to read, a signal arrives, or kHoldLimitMs
/// have passed.
void hold_until_typed() {
  faro_record::note("held prompt");
  pollfd entry{STDIN_FILENO, POLLIN, 0};
  if (::poll(&entry, 1, kHoldLimitMs) == 1) faro_record::note("typed while held");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write =
      reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
  const ssize_t written = real_write(fd, data, count);
  const char last = written > 0 ? static_cast<const char*>(data)[written - 1] : '\n';
  if (!held && (fd == STDOUT_FILENO || fd == STDERR_FILENO) && last != '\n' && last != '\r' &&
      ::isatty(fd) == 1 && ::isatty(STDIN_FILENO) == 1) {
    held = true;
    const int saved = errno;
    hold_until_typed();
    errno = saved;
  }
  return written;
}
