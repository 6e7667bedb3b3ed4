#include "dialogue.h"
#include "os_io.h"

int main() {
  faro::use_binary_streams();
  // The streams hold their buffers, far larger than a small stack: keep them in static
  // storage, made once before the dialogue starts.
  static faro::FdSource stdin_source(faro::kStdin);
  static faro::FdSink stdout_sink(faro::kStdout);
  static faro::FdSink stderr_sink(faro::kStderr);
  static faro::TextOutput out(stdout_sink, stdout_sink.console());
  static faro::TextOutput err(stderr_sink, /*interactive=*/true);
  static faro::TextInput in(stdin_source, out);
  return faro::run_dialogue(in, out, err);
}
