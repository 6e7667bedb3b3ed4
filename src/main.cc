#include "dialogue.h"
#include "os_io.h"

int main() {
  faro::use_binary_streams();
  faro::FdSource stdin_source(faro::kStdin);
  faro::FdSink stdout_sink(faro::kStdout);
  faro::FdSink stderr_sink(faro::kStderr);
  faro::TextOutput out(stdout_sink, faro::is_console(faro::kStdout));
  faro::TextOutput err(stderr_sink, /*interactive=*/true);
  faro::TextInput in(stdin_source, out);
  return faro::run_dialogue(in, out, err);
}
