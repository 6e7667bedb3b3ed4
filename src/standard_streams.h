// The program's standard streams as text streams, wired as the dialogue needs them.
#ifndef FARO_STANDARD_STREAMS_H_
#define FARO_STANDARD_STREAMS_H_

#include "os_io.h"
#include "stop_signals.h"
#include "text_stream.h"
#include "wired_streams.h"

namespace faro {

/// Standard input, output and error of the process, wired by WiredStreams from what the
/// system tells of them: which are consoles, and which share one. Making them also makes
/// the streams pass bytes through unchanged, decides once how the consoles show faro's
/// text, and, when a console shows that text, follows the program's stops and resumes
/// there, so that the question is asked again after each. It owns that process-wide state:
/// one is made in a process, in main().
class StandardStreams {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  /// Standard input, tied to standard output: the output is flushed before input is awaited.
  TextInput& in() { return wired_.in(); }
  /// Standard output.
  TextOutput& out() { return wired_.out(); }
  /// Standard error.
  TextOutput& err() { return wired_.err(); }

 private:
  /// The console's keyboard when standard input is typed there, or null.
  const Keyboard* keyboard() const;
  /// The console as the wired streams follow it.
  Console console() const;

  /// What each standard stream's descriptor is, asked of the system once.
  const Device in_device_;
  const Device out_device_;
  const Device err_device_;
  /// The console that shows faro's text, or -1.
  const int console_;
  /// The console whose stops are followed: console_, or standard input's, or -1.
  const int followed_;
  /// Whether standard input is typed at the console whose stops are followed.
  const bool typed_;
  /// How the consoles show faro's text, decided when a console shows it.
  const ConsoleCharset charset_;
  /// The stop signals, which follow the stops at the console when there is one and they
  /// can.
  const StopSignals stops_;
  FdSource stdin_;
  FdSink stdout_;
  FdSink stderr_;
  WiredStreams wired_;
};

}  // namespace faro

#endif  // FARO_STANDARD_STREAMS_H_
