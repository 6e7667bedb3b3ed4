// A library that the end-to-end tests preload into faro: the first time faro is about to
// wait for the terminal, after it has looked for a break to tell and before the wait
// begins, it holds there until a signal has been handled, as when Ctrl-Z comes in that
// gap. It records "held before the wait" in FARO_RECORD's file (act_record.h) once it
// holds, and "signal while held" once a signal has been handled, so that the test knows
// when to type and that the gap was held. The wait that follows must still end for the
// break.
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "act_record.h"

namespace {

/// Whether faro has been held already: only its first wait is.
bool held = false;

}  // namespace

// The wait for input, whose first call on a terminal is held until a signal has come.
extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto real_ppoll =
      reinterpret_cast<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>(
          ::dlsym(RTLD_NEXT, "ppoll"));
  if (!held && count >= 1 && ::isatty(fds[0].fd) == 1) {
    held = true;
    const int saved = errno;
    sigset_t now{};
    ::pthread_sigmask(SIG_BLOCK, nullptr, &now);
    faro_record::note("held before the wait");
    // Returns once a handler has run, with the mask as it was.
    ::sigsuspend(&now);
    faro_record::note("signal while held");
    errno = saved;
  }
  return real_ppoll(fds, count, timeout, mask);
}
