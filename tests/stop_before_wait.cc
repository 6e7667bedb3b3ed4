// A library that the end-to-end tests preload into faro: the first time faro is about to
// wait for standard input, after it has looked for a resume to tell and before the wait
// begins, it stops itself as Ctrl-Z stops it (SIGTSTP). The resume then comes exactly
// between that look and the wait, and must still end the wait. The stop is recorded as
// "stopped before the wait" in FARO_RECORD's file (act_record.h).
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "act_record.h"

namespace {

/// Whether faro has been stopped already: only its first wait is.
bool stopped = false;

/// Whether `fd` is standard input, or faro's own descriptor of the terminal it is.
bool is_standard_input(int fd) {
  struct stat one {};
  struct stat two {};
  return fd == STDIN_FILENO || (::isatty(fd) == 1 && ::fstat(fd, &one) == 0 &&
                                ::fstat(STDIN_FILENO, &two) == 0 && one.st_rdev == two.st_rdev);
}

/// Stops faro, the first time only, when `fd` is standard input.
void stop_before_waiting_on(int fd) {
  if (stopped || !is_standard_input(fd)) return;
  stopped = true;
  const int saved = errno;
  faro_record::note("stopped before the wait");
  ::kill(::getpid(), SIGTSTP);
  errno = saved;
}

}  // namespace

// The wait for input, where faro lets a resume through.
extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto real_ppoll =
      reinterpret_cast<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>(
          ::dlsym(RTLD_NEXT, "ppoll"));
  if (count >= 1) stop_before_waiting_on(fds[0].fd);
  return real_ppoll(fds, count, timeout, mask);
}

// A read of standard input that waits itself, where faro has no other wait.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read =
      reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
  stop_before_waiting_on(fd);
  return real_read(fd, buffer, count);
}
