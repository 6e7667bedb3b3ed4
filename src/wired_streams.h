// The text streams of a run, tied together as the dialogue needs them, over any channels.
#ifndef FARO_WIRED_STREAMS_H_
#define FARO_WIRED_STREAMS_H_

#include "byte_channel.h"
#include "console_line.h"
#include "text_stream.h"

namespace faro {

/// The console that shows faro's text, standard output when it is a console or else
/// standard error when it is one, as the streams follow it. The default is no console.
struct Console {
  /// Whether standard output is the console: it then goes out unbuffered.
  bool out_on_console = false;
  /// Whether standard error is on the console.
  bool err_on_console = false;
  /// The console's keyboard when standard input is typed there, or null.
  const Keyboard* keyboard = nullptr;
  /// The console's job control, or null where the program is never stopped there.
  const JobControl* job = nullptr;
  /// Where the shell that resumes the program leaves its fresh line.
  Shell shell = Shell::kHere;
  /// What standard input comes through, where it is not typed at the console.
  Input input = Input::kOther;
};

/// Standard input, output and error as text streams, tied together: the input flushes the
/// output before it waits, standard error flushes standard output before it writes, and the
/// console that shows faro's text follows its cursor's line through every stream shown
/// there, through the echo of what is typed there and through the program's stops and
/// resumes there, after which the input asks its question again. Standard error is
/// unbuffered; standard output is unbuffered on a console and goes out in blocks elsewhere.
class WiredStreams {
 public:
  /// Ties `in`, `out` and `err` together around `console`.
  WiredStreams(ByteSource& in, ByteSink& out, ByteSink& err, const Console& console);
  WiredStreams(const WiredStreams&) = delete;
  WiredStreams& operator=(const WiredStreams&) = delete;

  /// Standard input.
  TextInput& in() { return in_; }
  /// Standard output.
  TextOutput& out() { return out_; }
  /// Standard error.
  TextOutput& err() { return err_; }

 private:
  ConsoleLine line_;
  TextOutput out_;
  TextOutput err_;
  TextInput in_;
};

}  // namespace faro

#endif  // FARO_WIRED_STREAMS_H_
