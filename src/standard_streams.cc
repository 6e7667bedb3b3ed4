// The standard streams as the system tells of them.
#include "standard_streams.h"

#include "messages.h"

namespace faro {

namespace {

/// The console that shows faro's text: standard output when it is a console, or else
/// standard error when it is one; -1 when neither is.
int text_console(Device out, Device err) {
  if (out == Device::kConsole) return kStdout;
  return err == Device::kConsole ? kStderr : -1;
}

/// Whether the standard stream `fd`, the `device`, is on `console`, the console that shows
/// faro's text, or -1.
bool on_console(int fd, Device device, int console) {
  if (console < 0 || device != Device::kConsole) return false;
  return same_console(fd, console);
}

/// How the consoles show faro's text: decided from the locale when `console`, the console
/// that shows it, is one, and else left as the bytes are.
ConsoleCharset charset_for(int console) {
  return console >= 0 ? ConsoleCharset(kAllMessages) : ConsoleCharset();
}

}  // namespace

const Keyboard* StandardStreams::keyboard() const {
  if (!typed_) return nullptr;
  const Keyboard& typed_there = stdin_;
  return &typed_there;
}

Console StandardStreams::console() const {
  return {.out_on_console = console_ == kStdout,
          .err_on_console = on_console(kStderr, err_device_, console_),
          .keyboard = keyboard(),
          .job = followed_ >= 0 ? &stops_ : nullptr,
          .shell = shell_of(in_device_ == Device::kConsole, typed_),
          .input = input_of(kStdin)};
}

StandardStreams::StandardStreams()
    : in_device_(device_of(kStdin)),
      out_device_(device_of(kStdout)),
      err_device_(device_of(kStderr)),
      console_(text_console(out_device_, err_device_)),
      followed_(followed_console(console_, in_device_ == Device::kConsole)),
      typed_(on_console(kStdin, in_device_, followed_)),
      charset_(charset_for(console_)),
      stops_(followed_),
      stdin_(kStdin, in_device_, stops_, typed_ ? TypedAt::kTextConsole : TypedAt::kElsewhere),
      stdout_(kStdout, out_device_, charset_),
      stderr_(kStderr, err_device_, charset_),
      wired_(stdin_, stdout_, stderr_, console()) {
  use_binary_streams();
}

}  // namespace faro
