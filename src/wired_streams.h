// The text streams of a run, tied together as the dialogue needs them, over any channels.
#ifndef FARO_WIRED_STREAMS_H_
#define FARO_WIRED_STREAMS_H_

#include "byte_channel.h"
#include "console_line.h"
#include "text_stream.h"

namespace faro {

/// Where the three streams are, as far as the wiring is concerned. faro's text is shown on
/// a console when standard output is one, or else standard error is.
struct ConsoleFacts {
  /// Whether standard output is a console: it then goes out unbuffered, and is shown.
  bool out_console = false;
  /// Whether standard error is on the console that shows faro's text: standard output's
  /// console, or when standard output is none, a console of its own.
  bool err_shown = false;
  /// Whether standard input is typed at the console that shows faro's text.
  bool typed_there = false;
};

/// Standard input, output and error as text streams, tied together: the input flushes the
/// output before it waits, standard error flushes standard output before it writes, and the
/// console that shows faro's text follows its cursor's line through every stream shown
/// there, through the echo of what is typed there and through the program's stops and
/// resumes there, after which the input asks its question again. Standard error is
/// unbuffered; standard output is unbuffered on a console and goes out in blocks elsewhere.
class WiredStreams {
 public:
  /// `keyboard` tells of what is typed at `in` when `facts` says it is typed at the console
  /// that shows faro's text; it may be null otherwise. `job`, when given, is the job
  /// control of the console that shows faro's text; it reports to these streams from now
  /// on.
  WiredStreams(ByteSource& in, const Keyboard* keyboard, JobControl* job, ByteSink& out,
               ByteSink& err, const ConsoleFacts& facts);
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
