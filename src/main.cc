// faro's entry: the standard streams tied together and handed to the dialogue.
#include "dialogue.h"
#include "os_io.h"

int main() {
  faro::use_binary_streams();
  // The streams hold their buffers, far larger than a small stack: keep them in static
  // storage, made once before the dialogue starts.
  static faro::FdSource stdin_source(faro::kStdin);
  static faro::FdSink stdout_sink(faro::kStdout);
  static faro::FdSink stderr_sink(faro::kStderr);
  // The line of the console that shows the output: input typed at that console is echoed
  // on it, and complaints sent to it share it.
  const bool typed_here = faro::same_console(faro::kStdin, faro::kStdout);
  static faro::ConsoleLine line(typed_here ? &stdin_source : nullptr);
  faro::ConsoleLine* const shown = stdout_sink.console() ? &line : nullptr;
  static faro::TextOutput out(
      stdout_sink, stdout_sink.console() ? faro::Buffering::kNone : faro::Buffering::kBlocks,
      shown);
  static faro::TextOutput err(stderr_sink, faro::Buffering::kNone,
                              faro::same_console(faro::kStderr, faro::kStdout) ? shown : nullptr);
  static faro::TextInput in(stdin_source, out, typed_here ? shown : nullptr);
  return faro::run_dialogue(in, out, err);
}
