// The standard streams as the system tells of them.
#include "standard_streams.h"

#include "messages.h"

namespace faro {

namespace {

/// The console that shows faro's text: standard output when it is a console, or else
/// standard error when it is one; -1 when neither is.
int console_showing_text() {
  if (is_console(kStdout)) return kStdout;
  return is_console(kStderr) ? kStderr : -1;
}

/// Where the standard streams are, with `shown_on` the console that shows faro's text.
ConsoleFacts standard_console_facts(int shown_on) {
  if (shown_on < 0) return {};
  return {.out_console = shown_on == kStdout,
          .err_shown = same_console(kStderr, shown_on),
          .typed_there = same_console(kStdin, shown_on)};
}

}  // namespace

StandardStreams::StandardStreams()
    : shown_on_(console_showing_text()),
      facts_(standard_console_facts(shown_on_)),
      stdin_(kStdin, shown_on_),
      stdout_(kStdout, kAllMessages),
      stderr_(kStderr, kAllMessages),
      wired_(stdin_, &stdin_, &stdin_, stdout_, stderr_, facts_) {
  use_binary_streams();
}

}  // namespace faro
