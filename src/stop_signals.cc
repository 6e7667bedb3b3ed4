// The POSIX side of stop_signals.h: the stop signals' handlers and mask, set up and put back
// by the one StopSignals, and the console's foreground as job control keeps it.
#include "stop_signals.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace faro {

namespace {

/// The signals by which a console's job control stops the program: Ctrl-Z, and a read or
/// a write from the background; and SIGCONT, which resumes it. Their old actions are kept
/// in this order.
constexpr int kJobSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

/// How many stops a resume has ended, and how many times Ctrl-Z typed at the console
/// stopped nothing but threw away the line being typed, since the StopSignals that follows
/// now began: counted by the handler of the stop signals, and read by that StopSignals.
volatile std::sig_atomic_t resumed_stops = 0;
volatile std::sig_atomic_t flushed_lines = 0;
/// The console whose stops are followed, whose modes say whether Ctrl-Z throws away the
/// line being typed.
volatile std::sig_atomic_t stopping_console = -1;

/// Whether a StopSignals follows the stops now: at most one does.
std::atomic<bool> taken{false};

/// The action that catches `signal`, one of kJobSignals: no SA_RESTART, so that a signal
/// caught during a read ends it; SIGCONT held back while a stop signal is handled.
struct sigaction job_action(int signal);

/// Whether the signal that `info` tells of was sent by a console, for a key typed there,
/// rather than by a program: Linux marks the signals it sends itself SI_KERNEL.
bool sent_by_console(const siginfo_t* info) {
#ifdef SI_KERNEL
  return info->si_code == SI_KERNEL;
#else
  static_cast<void>(info);
  return false;
#endif
}

/// The handler of the stop signals. It stops the program as the signal's default action
/// does, and counts the stop once a resume has ended it. A stop signal does nothing to a
/// process group that no shell controls (an orphaned one), so the stop counts only when
/// the SIGCONT that ends every stop is there afterwards, held back until this returns.
/// Otherwise a SIGTSTP that the console sent, for a Ctrl-Z typed there, counts as a flush:
/// the console threw away the line being typed, unless its mode keeps it (noflsh). One
/// that another program sent (kill -TSTP) threw nothing away. Every call here is safe in
/// a signal handler, and none can fail with the arguments it is given.
extern "C" void stop_and_count(int signal, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  static_cast<void>(::sigaction(signal, &stop, nullptr));
  // The signal waits while its handler runs; let through, its default action stops here.
  static_cast<void>(::raise(signal));
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  static_cast<void>(::pthread_sigmask(SIG_UNBLOCK, &only, nullptr));
  const struct sigaction caught = job_action(signal);
  static_cast<void>(::sigaction(signal, &caught, nullptr));
  sigset_t pending{};
  static_cast<void>(::sigpending(&pending));
  if (sigismember(&pending, SIGCONT) == 1) {
    resumed_stops = resumed_stops + 1;
  } else if (signal == SIGTSTP && sent_by_console(info)) {
    // A console that does not tell its modes is taken to throw the line away, as every
    // console does by default.
    termios modes{};
    if (::tcgetattr(stopping_console, &modes) != 0 || (modes.c_lflag & NOFLSH) == 0) {
      flushed_lines = flushed_lines + 1;
    }
  }
  errno = saved_errno;
}

/// The handler of SIGCONT: does nothing, but its coming ends the wait for input.
extern "C" void end_wait(int /*signal*/) {}

struct sigaction job_action(int signal) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (signal == SIGCONT) {
    action.sa_handler = end_wait;
  } else {
    action.sa_sigaction = stop_and_count;
    action.sa_flags = SA_SIGINFO;
    for (const int other : kJobSignals) sigaddset(&action.sa_mask, other);
  }
  return action;
}

}  // namespace

StopSignals::StopSignals(int console) : console_(console) {
  sigemptyset(&old_mask_);
  sigemptyset(&wait_mask_);
  if (console_ < 0 || taken.exchange(true)) return;
  // No handler of this owner has run yet: what an earlier owner counted is not this one's.
  resumed_stops = 0;
  flushed_lines = 0;
  // SIGCONT waits, but in the wait for input, from before the first output on.
  sigset_t held{};
  sigemptyset(&held);
  sigaddset(&held, SIGCONT);
  if (::pthread_sigmask(SIG_BLOCK, &held, &old_mask_) != 0) {
    taken = false;
    return;
  }
  wait_mask_ = old_mask_;
  sigdelset(&wait_mask_, SIGCONT);
  stopping_console = console_;
  static_assert(std::size(kJobSignals) == kSignalCount);
  for (int i = 0; i < kSignalCount; ++i) {
    const struct sigaction action = job_action(kJobSignals[i]);
    // What was set up is put back where a call fails, and the program goes on without
    // following stops; putting back what was saved fails only for a bad signal or address.
    if (::sigaction(kJobSignals[i], &action, &old_actions_[i]) != 0) {
      give_up(i);
      return;
    }
    // A stop signal that the program was started with ignored stays ignored.
    if (old_actions_[i].sa_handler == SIG_IGN &&
        ::sigaction(kJobSignals[i], &old_actions_[i], nullptr) != 0) {
      give_up(i + 1);
      return;
    }
  }
  following_ = true;
}

StopSignals::~StopSignals() {
  if (following_) give_up(kSignalCount);
}

void StopSignals::give_up(int count) {
  // Putting back what was saved fails only for a bad signal or address.
  [[maybe_unused]] const bool restored = restore(count);
  assert(restored);
  taken = false;
}

bool StopSignals::restore(int count) {
  bool restored = true;
  for (int i = 0; i < count; ++i) {
    restored &= ::sigaction(kJobSignals[i], &old_actions_[i], nullptr) == 0;
  }
  restored &= ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr) == 0;
  return restored;
}

unsigned StopSignals::resumes() const {
  return following_ ? static_cast<unsigned>(resumed_stops) : 0;
}

unsigned StopSignals::flushes() const {
  return following_ ? static_cast<unsigned>(flushed_lines) : 0;
}

bool in_foreground(int fd) {
  const pid_t group = ::tcgetpgrp(fd);
  return group == -1 || group == ::getpgrp();
}

}  // namespace faro
