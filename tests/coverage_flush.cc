// Linked into faro in the coverage build only: a run that a signal's default action ends
// (Ctrl-C, a hang-up, a broken pipe) writes gcov's counts first, as a run that exits does.
#include <csignal>

// libgcov's own entry point, under the name it gives it.
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

/// The signals whose default action ends the program and that the tests send or cause.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};

/// Writes the counts, then lets the signal's default action end the program: the signal,
/// held while its handler runs, arrives again as the handler returns.
extern "C" void dump_and_end(int signal) {
  __gcov_dump();
  std::signal(signal, SIG_DFL);
  static_cast<void>(std::raise(signal));
}

/// Catches each ending signal that the program was not started with ignored.
[[gnu::constructor]] void catch_ending_signals() {
  for (const int signal : kEndingSignals) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction dump {};
    dump.sa_handler = dump_and_end;
    sigemptyset(&dump.sa_mask);
    dump.sa_flags = SA_RESTART;
    ::sigaction(signal, &dump, nullptr);
  }
}

}  // namespace
