// The program's standard streams as text streams, tied together as the dialogue needs them.
#ifndef FARO_STANDARD_STREAMS_H_
#define FARO_STANDARD_STREAMS_H_

#include "console_line.h"
#include "os_io.h"
#include "text_stream.h"

namespace faro {

/// Standard input, output and error as text streams. Output to a console is unbuffered and
/// anything else goes out in blocks; standard error is unbuffered. The console that shows
/// faro's text, standard output's or else standard error's, follows its cursor's line
/// through each stream shown there and through the echo of standard input when it is typed
/// there.
class StandardStreams {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  /// Standard input, tied to standard output: the output is flushed before input is awaited.
  TextInput& in() { return in_; }
  /// Standard output.
  TextOutput& out() { return out_; }
  /// Standard error.
  TextOutput& err() { return err_; }

 private:
  FdSource stdin_;
  FdSink stdout_;
  FdSink stderr_;
  /// The descriptor of the console that shows faro's text, or -1 when neither standard
  /// output nor standard error is a console.
  const int shown_on_;
  ConsoleLine line_;
  TextOutput out_;
  TextOutput err_;
  TextInput in_;
};

}  // namespace faro

#endif  // FARO_STANDARD_STREAMS_H_
