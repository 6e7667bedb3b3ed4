// The standard streams as the system tells of them.
#include "standard_streams.h"

namespace faro {

namespace {

/// Where the standard streams are: the console that shows faro's text is standard
/// output's when that is a console, or else standard error's.
ConsoleFacts standard_console_facts() {
  const int shown_on = is_console(kStdout) ? kStdout : is_console(kStderr) ? kStderr : -1;
  if (shown_on < 0) return {};
  return {.out_console = shown_on == kStdout,
          .err_shown = same_console(kStderr, shown_on),
          .typed_there = same_console(kStdin, shown_on)};
}

}  // namespace

StandardStreams::StandardStreams()
    : stdin_(kStdin),
      stdout_(kStdout),
      stderr_(kStderr),
      facts_(standard_console_facts()),
      wired_(stdin_, &stdin_, stdout_, stderr_, facts_) {
  use_binary_streams();
  // A console's line is fresh after a stop and a resume, and the question is asked again.
  if (facts_.out_console || facts_.err_shown) catch_resume();
}

}  // namespace faro
