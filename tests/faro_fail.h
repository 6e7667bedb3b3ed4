// FARO_FAIL=CALL:N:ERROR as the tests' fault libraries read it (failing_calls.cc on Linux,
// windows_faults.cc on Windows): the Nth use of CALL, counted from 1, or with N- every use
// from the Nth on, fails as ERROR says, which each library reads in its own way. Each
// failure made is recorded as "fault CALL" (act_record.h), so that a test can tell a
// failure made from one that never was.
#ifndef FARO_TESTS_FARO_FAIL_H_
#define FARO_TESTS_FARO_FAIL_H_

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "act_record.h"

namespace faro_fail {

/// The failure that FARO_FAIL asks for.
struct Failure {
  /// The call that fails, empty when none does.
  std::string_view call;
  /// The first use of `call` that fails.
  unsigned long first = 0;
  /// Whether every use from `first` on fails, or that one only.
  bool onward = false;
  /// How it fails, as FARO_FAIL names it.
  std::string_view error;
};

/// FARO_FAIL read once; a value that cannot be read ends the program at once, so that a
/// test never passes on a failure that was not made.
inline const Failure& failure() {
  static const Failure parsed = [] {
    Failure result;
    const char* const text = std::getenv("FARO_FAIL");
    if (text == nullptr) return result;
    static char call[32];
    static char error[32];
    char count[32];
    if (std::sscanf(text, "%31[A-Za-z0-9_]:%31[0-9-]:%31s", call, count, error) != 3) {
      std::fprintf(stderr, "FARO_FAIL=%s is not CALL:N:ERROR\n", text);
      std::_Exit(99);
    }
    result.call = call;
    result.first = std::strtoul(count, nullptr, 10);
    result.onward = count[std::strlen(count) - 1] == '-';
    result.error = error;
    return result;
  }();
  return parsed;
}

/// Whether this use of `call` is one that fails, recorded when it is; each call counts its
/// own uses.
inline bool fails_now(std::string_view call, unsigned long& uses) {
  const Failure& wanted = failure();
  if (call != wanted.call) return false;
  ++uses;
  const bool fails = uses == wanted.first || (wanted.onward && uses > wanted.first);
  if (fails) faro_record::note("fault", call);
  return fails;
}

/// Ends the program when FARO_FAIL names an error that the library cannot make.
[[noreturn]] inline void unknown_error() {
  std::fprintf(stderr, "FARO_FAIL names no error that can be made: %.*s\n",
               static_cast<int>(failure().error.size()), failure().error.data());
  std::_Exit(99);
}

}  // namespace faro_fail

#endif  // FARO_TESTS_FARO_FAIL_H_
