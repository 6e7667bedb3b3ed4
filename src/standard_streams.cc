// The standard streams as the system tells of them.
#include "standard_streams.h"

#include "messages.h"

namespace faro {

namespace {

/// The console that shows faro's text: standard output when it is a console, or else
/// standard error when it is one; -1 when neither is.
int text_console() {
  if (is_console(kStdout)) return kStdout;
  return is_console(kStderr) ? kStderr : -1;
}

/// Which output streams are on `console`, the console that shows faro's text.
ConsoleFacts output_on(int console) {
  return {.out_on_console = console == kStdout,
          .err_on_console = console >= 0 && same_console(kStderr, console)};
}

}  // namespace

StopSignals* StandardStreams::follow_stops() {
#ifdef _WIN32
  return nullptr;
#else
  if (console_ < 0) return nullptr;
  stops_.emplace(console_);
  return stops_->following() ? &*stops_ : nullptr;
#endif
}

JobControl* StandardStreams::job() const {
#ifdef _WIN32
  return nullptr;
#else
  return following_;
#endif
}

StandardStreams::StandardStreams()
    : console_(text_console()),
      facts_(output_on(console_)),
      typed_(console_ >= 0 && same_console(kStdin, console_)),
      following_(follow_stops()),
      stdin_(kStdin, following_, typed_ ? Typed::kThere : Typed::kElsewhere),
      stdout_(kStdout, kAllMessages),
      stderr_(kStderr, kAllMessages),
      // The keyboard is the console's only when standard input is typed there.
      wired_(stdin_, typed_ ? static_cast<const Keyboard*>(&stdin_) : nullptr, job(), stdout_,
             stderr_, facts_) {
  use_binary_streams();
}

}  // namespace faro
