// The program's standard streams as text streams, tied together as the dialogue needs them.
#ifndef FARO_STANDARD_STREAMS_H_
#define FARO_STANDARD_STREAMS_H_

#include "console_line.h"
#include "os_io.h"
#include "text_stream.h"

namespace faro {

/// Standard input, output and error as text streams. Output to a console is unbuffered and
/// anything else goes out in blocks; standard error is unbuffered. The console that shows
/// standard output follows its cursor's line through that output, through complaints on
/// standard error when they go to the same console, and through the echo of standard input
/// when it is typed there.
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
  /// Whether standard input is typed at the console that shows standard output.
  const bool typed_here_;
  ConsoleLine line_;
  /// The console line of standard output, or null when standard output is no console.
  ConsoleLine* const shown_;
  TextOutput out_;
  TextOutput err_;
  TextInput in_;
};

}  // namespace faro

#endif  // FARO_STANDARD_STREAMS_H_
