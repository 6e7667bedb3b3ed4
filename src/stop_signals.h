// The process's stop signals: on POSIX systems their handlers, the signal mask and the
// counts of what the stops did at the console; on Windows, where a console program is never
// stopped, nothing. One object owns them, as a process has one set of them.
#ifndef FARO_STOP_SIGNALS_H_
#define FARO_STOP_SIGNALS_H_

#ifndef _WIN32
#include <signal.h>
#endif

#include "byte_channel.h"

namespace faro {

/// Whether the program runs in the foreground of the console `fd`, or `fd` tells of none:
/// always on Windows, which has no job control.
bool in_foreground(int fd);

/// The console whose stops are followed: `text`, the console that shows faro's text; where
/// none does (-1), standard input when `input_on_console` says it is a console, as its
/// breaks still throw away what is typed; -1 when neither. On Windows, `text`.
int followed_console(int text, bool input_on_console);

/// Where the shell that resumes the program leaves its fresh line: on another console when
/// standard input is a console (`input_on_console`) but not the one whose stops are
/// followed (`typed_there` false), else on that one. On Windows, always there.
Shell shell_of(bool input_on_console, bool typed_there);

/// Follows the program's stops and resumes at the console that shows its text: it catches
/// the stop signals, stops the program as they would and counts each stop that a resume
/// ends, and each Ctrl-Z there that stopped nothing (every one, where the program was
/// started with SIGTSTP ignored or held back, which it then catches without stopping).
/// Each break it counts makes its wake pipe readable, and it holds SIGCONT back but in the
/// wait for input, so that a break that comes at any moment ends a wait that polls the
/// pipe. At most one follows at a time in a process, and its counts start at zero; every
/// call that sets it up is checked, and where one fails, or another already follows, it
/// follows nothing and the program goes on without it. On Windows it follows nothing.
class StopSignals : public JobControl {
 public:
  /// Follows the stops at `console` from now on, until this is destroyed, which puts back
  /// the signals' actions and mask as they were; follows nothing when `console` is -1.
  explicit StopSignals(int console);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// Whether the stops are followed: the handlers are in place.
  bool following() const { return following_; }

  unsigned resumes() const override;
  unsigned flushes() const override;
  bool in_foreground() const override { return faro::in_foreground(console_); }

#ifndef _WIN32
  /// The signal mask of the wait for input: the one from before, with SIGCONT let through,
  /// and SIGTSTP where it is caught without stopping.
  const sigset_t* wait_mask() const { return &wait_mask_; }
  /// The descriptor that is readable once a break has come since the last take_wake(),
  /// for the wait for input to poll; -1 when nothing is followed.
  int wake_fd() const { return wake_[0]; }
  /// Empties the wake pipe.
  void take_wake() const;
#endif

 private:
  const int console_;
  bool following_ = false;
#ifndef _WIN32
  /// Puts back the actions of the first `count` signals and the mask; returns whether every
  /// call succeeded.
  bool restore(int count);
  /// Puts back the actions of the first `count` signals and the mask, closes the wake
  /// pipe and lets another follow the stops.
  void give_up(int count);
  /// Closes the wake pipe and lets another follow the stops.
  void close_wake_pipe();

  /// The wake pipe, non-blocking: its read end, then its write end; -1 when not following.
  int wake_[2] = {-1, -1};

  /// The signal mask from before, put back at the end.
  sigset_t old_mask_{};
  /// The signal mask from before with SIGCONT let through: the mask of the wait.
  sigset_t wait_mask_{};
  /// How many signals are caught: the three stop signals and SIGCONT.
  static constexpr int kSignalCount = 4;

  /// The actions of the stop signals and of SIGCONT from before.
  struct sigaction old_actions_[kSignalCount] = {};
#endif
};

}  // namespace faro

#endif  // FARO_STOP_SIGNALS_H_
