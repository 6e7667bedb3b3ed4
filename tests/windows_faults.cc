// The calls that tests/windows_faults.h routes here, in faro_faults.exe: each goes to the
// system, but the one that FARO_FAIL=CALL:N:ERROR names, on its Nth use (counted from 1)
// or, as CALL:N-:ERROR, on every use from the Nth on. CALL is _write, _read,
// WriteConsoleW, ReadConsoleW or GetConsoleMode. ERROR "none" makes the call succeed
// having taken or given nothing; EIO or ENOSPC makes it fail, with that errno for the C
// runtime's calls and ERROR_GEN_FAILURE for the console's. FARO_WRITES=PATH appends the
// size of each _write to standard output to the file PATH, a line each.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

/// What a call does on a use that FARO_FAIL names.
enum class Fault { kNone, kTakesNothing, kFails };

/// The failure that FARO_FAIL asks for.
struct Failure {
  /// The call that fails, empty when none does.
  std::string_view call;
  /// The first use of `call` that fails, counted from 1.
  unsigned long first = 0;
  /// Whether every use from `first` on fails, or that one only.
  bool onward = false;
  /// Whether the call takes nothing or fails.
  Fault fault = Fault::kNone;
  /// The errno of a C runtime call that fails.
  int error = 0;
};

/// FARO_FAIL read once; a value that cannot be read ends the program at once, so that a
/// test never passes on a failure that was not made.
const Failure& failure() {
  static const Failure parsed = [] {
    Failure result;
    const char* const text = std::getenv("FARO_FAIL");
    if (text == nullptr) return result;
    static char call[32];
    char count[32];
    char error[32];
    if (std::sscanf(text, "%31[A-Za-z_]:%31[0-9-]:%31s", call, count, error) != 3) {
      std::fprintf(stderr, "windows_faults: FARO_FAIL=%s is not CALL:N:ERROR\n", text);
      std::_Exit(99);
    }
    result.call = call;
    result.first = std::strtoul(count, nullptr, 10);
    result.onward = count[std::strlen(count) - 1] == '-';
    if (std::strcmp(error, "none") == 0) {
      result.fault = Fault::kTakesNothing;
    } else if (std::strcmp(error, "EIO") == 0 || std::strcmp(error, "ENOSPC") == 0) {
      result.fault = Fault::kFails;
      result.error = error[1] == 'I' ? EIO : ENOSPC;
    } else {
      std::fprintf(stderr, "windows_faults: no error %s\n", error);
      std::_Exit(99);
    }
    return result;
  }();
  return parsed;
}

/// What this use of `call` does; each call counts its own uses.
Fault fault_of(std::string_view call, unsigned long& uses) {
  const Failure& wanted = failure();
  if (call != wanted.call) return Fault::kNone;
  ++uses;
  if (uses == wanted.first || (wanted.onward && uses > wanted.first)) return wanted.fault;
  return Fault::kNone;
}

/// Makes a call of the C runtime fail as FARO_FAIL says.
int runtime_failure() {
  errno = failure().error;
  return -1;
}

/// Makes a console call fail.
BOOL console_failure() {
  ::SetLastError(ERROR_GEN_FAILURE);
  return FALSE;
}

}  // namespace

int faro_fault_write(int fd, const void* data, unsigned count) {
  static unsigned long uses = 0;
  static std::FILE* const sizes = [] {
    const char* const path = std::getenv("FARO_WRITES");
    return path != nullptr ? std::fopen(path, "a") : nullptr;
  }();
  if (sizes != nullptr && fd == 1) {
    std::fprintf(sizes, "%u\n", count);
    std::fflush(sizes);
  }
  switch (fault_of("_write", uses)) {
    case Fault::kTakesNothing:
      return 0;
    case Fault::kFails:
      return runtime_failure();
    case Fault::kNone:
      break;
  }
  return ::_write(fd, data, count);
}

int faro_fault_read(int fd, void* buffer, unsigned count) {
  static unsigned long uses = 0;
  switch (fault_of("_read", uses)) {
    case Fault::kTakesNothing:
      return 0;
    case Fault::kFails:
      return runtime_failure();
    case Fault::kNone:
      break;
  }
  return ::_read(fd, buffer, count);
}

BOOL WINAPI faro_fault_WriteConsoleW(HANDLE console, const VOID* text, DWORD units, LPDWORD written,
                                     LPVOID reserved) {
  static unsigned long uses = 0;
  switch (fault_of("WriteConsoleW", uses)) {
    case Fault::kTakesNothing:
      *written = 0;
      return TRUE;
    case Fault::kFails:
      return console_failure();
    case Fault::kNone:
      break;
  }
  return ::WriteConsoleW(console, text, units, written, reserved);
}

BOOL WINAPI faro_fault_ReadConsoleW(HANDLE console, LPVOID text, DWORD units, LPDWORD read,
                                    PCONSOLE_READCONSOLE_CONTROL control) {
  static unsigned long uses = 0;
  switch (fault_of("ReadConsoleW", uses)) {
    case Fault::kTakesNothing:
      *read = 0;
      return TRUE;
    case Fault::kFails:
      return console_failure();
    case Fault::kNone:
      break;
  }
  return ::ReadConsoleW(console, text, units, read, control);
}

BOOL WINAPI faro_fault_GetConsoleMode(HANDLE console, LPDWORD mode) {
  static unsigned long uses = 0;
  if (fault_of("GetConsoleMode", uses) != Fault::kNone) return console_failure();
  return ::GetConsoleMode(console, mode);
}
