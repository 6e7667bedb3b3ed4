// The POSIX side of stop_signals.h: the stop signals' handlers and mask, set up and put back
// by the one StopSignals, and the console's foreground as job control keeps it.
#include "stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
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
/// stopped nothing, since the StopSignals that follows now began: counted by the handlers
/// of the stop signals, and read by that StopSignals.
volatile std::sig_atomic_t resumed_stops = 0;
volatile std::sig_atomic_t flushed_lines = 0;
/// The write end of the wake pipe of the StopSignals that follows now, or -1.
volatile std::sig_atomic_t wake_end = -1;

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

/// Counts a break in `count` and makes the wake pipe readable, as a signal handler may; a
/// pipe that is full is readable already.
void count_break(volatile std::sig_atomic_t& count) {
  count = count + 1;
  static_cast<void>(::write(wake_end, "", 1));
}

/// The handler of SIGTSTP where the program was started with it ignored or held back: the
/// program is not stopped, but a Ctrl-Z that the console sent counts all the same, as the
/// console throws away the line being typed whatever the signal's action.
extern "C" void count_without_stopping(int /*signal*/, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  if (sent_by_console(info)) count_break(flushed_lines);
  errno = saved_errno;
}

/// The handler of the stop signals. It stops the program as the signal's default action
/// does, and counts the stop once a resume has ended it. A stop signal does nothing to a
/// process group that no shell controls (an orphaned one), so the stop counts only when
/// the SIGCONT that ends every stop is there afterwards, held back until this returns.
/// Otherwise a SIGTSTP that the console sent, for a Ctrl-Z typed there or a suspend sent
/// through its master side, counts as a Ctrl-Z that stopped nothing; one that another
/// program sent (kill -TSTP) is nothing. Every call here is safe in a signal handler, and
/// none can fail with the arguments it is given.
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
    count_break(resumed_stops);
  } else if (signal == SIGTSTP && sent_by_console(info)) {
    count_break(flushed_lines);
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

/// The action that catches SIGTSTP without stopping the program.
struct sigaction counting_action() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = count_without_stopping;
  action.sa_flags = SA_SIGINFO;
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
  if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_[0] = wake_[1] = -1;
    taken = false;
    return;
  }
  wake_end = wake_[1];
  // SIGCONT waits, but in the wait for input, from before the first output on.
  sigset_t held{};
  sigemptyset(&held);
  sigaddset(&held, SIGCONT);
  if (::pthread_sigmask(SIG_BLOCK, &held, &old_mask_) != 0) {
    close_wake_pipe();
    return;
  }
  wait_mask_ = old_mask_;
  sigdelset(&wait_mask_, SIGCONT);
  static_assert(std::size(kJobSignals) == kSignalCount);
  for (int i = 0; i < kSignalCount; ++i) {
    const int signal = kJobSignals[i];
    const struct sigaction action = job_action(signal);
    // What was set up is put back where a call fails, and the program goes on without
    // following stops; putting back what was saved fails only for a bad signal or address.
    if (::sigaction(signal, &action, &old_actions_[i]) != 0) {
      give_up(i);
      return;
    }
    const bool ignored = old_actions_[i].sa_handler == SIG_IGN;
    // Started with SIGTSTP ignored or held back, the program is not stopped by Ctrl-Z but
    // still sees the line it throws away: the signal is caught without stopping, and let
    // through in the wait. The other stop signals stay ignored where they were.
    if (signal == SIGTSTP && (ignored || sigismember(&old_mask_, SIGTSTP) == 1)) {
      const struct sigaction counting = counting_action();
      if (::sigaction(signal, &counting, nullptr) != 0) {
        give_up(i + 1);
        return;
      }
      sigdelset(&wait_mask_, SIGTSTP);
    } else if (ignored && ::sigaction(signal, &old_actions_[i], nullptr) != 0) {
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
  close_wake_pipe();
}

void StopSignals::close_wake_pipe() {
  wake_end = -1;
  ::close(wake_[0]);
  ::close(wake_[1]);
  wake_[0] = wake_[1] = -1;
  taken = false;
}

void StopSignals::take_wake() const {
  char bytes[16];
  while (::read(wake_[0], bytes, sizeof bytes) > 0) {
  }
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

int followed_console(int text, bool input_on_console) {
  if (text >= 0) return text;
  return input_on_console ? STDIN_FILENO : -1;
}

Shell shell_of(bool input_on_console, bool typed_there) {
  return input_on_console && !typed_there ? Shell::kElsewhere : Shell::kHere;
}

bool in_foreground(int fd) {
  const pid_t group = ::tcgetpgrp(fd);
  return group == -1 || group == ::getpgrp();
}

}  // namespace faro
