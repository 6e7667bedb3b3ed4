// Tying the standard streams together.
#include "standard_streams.h"

namespace faro {

namespace {

/// What stands for "no descriptor".
constexpr int kNoFd = -1;

/// Whether `fd` is on the console `shown_on`, which is kNoFd when there is none.
bool shown_with(int shown_on, int fd) { return shown_on != kNoFd && same_console(fd, shown_on); }

}  // namespace

StandardStreams::StandardStreams()
    : stdin_(kStdin),
      stdout_(kStdout),
      stderr_(kStderr),
      shown_on_(stdout_.console()     ? kStdout
                : is_console(kStderr) ? kStderr
                                      : kNoFd),
      line_(shown_with(shown_on_, kStdin) ? &stdin_ : nullptr),
      out_(stdout_, stdout_.console() ? Buffering::kNone : Buffering::kBlocks,
           shown_with(shown_on_, kStdout) ? &line_ : nullptr),
      err_(stderr_, Buffering::kNone, shown_with(shown_on_, kStderr) ? &line_ : nullptr),
      in_(stdin_, out_, shown_with(shown_on_, kStdin) ? &line_ : nullptr) {
  // A console's line is fresh after a stop and a resume, and the question is asked again.
  if (shown_on_ != kNoFd) catch_resume();
}

}  // namespace faro
