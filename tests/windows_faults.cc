// The calls that tests/windows_faults.h routes here, in faro_faults.exe: each goes to the
// system, but the one that FARO_FAIL=CALL:N:ERROR names, on its Nth use (counted from 1)
// or, as CALL:N-:ERROR, on every use from the Nth on. CALL is _write, _read,
// WriteConsoleW, ReadConsoleW or GetConsoleMode. ERROR "none" makes the call succeed
// having taken or given nothing; EIO or ENOSPC makes it fail, with that errno for the C
// runtime's calls and ERROR_GEN_FAILURE for the console's; "pass" lets it go through, so
// that the record tells only that the use was reached. Each failure made, and each use
// passed, is recorded in FARO_RECORD's file (act_record.h) before the call is made.
// FARO_WRITES=PATH appends the size of each _write to standard output to the file PATH, a
// line each.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "faro_fail.h"

namespace {

/// What a call does on a use that FARO_FAIL names.
enum class Fault { kTakesNothing, kFails };

/// What this use of `call` does: nothing but go through when FARO_FAIL does not name it,
/// or names it to pass.
std::optional<Fault> fault_of(std::string_view call, unsigned long& uses) {
  if (!faro_fail::fails_now(call, uses)) return std::nullopt;
  const std::string_view error = faro_fail::failure().error;
  if (error == "pass") return std::nullopt;
  if (error == "none") return Fault::kTakesNothing;
  if (error == "EIO" || error == "ENOSPC") return Fault::kFails;
  faro_fail::unknown_error();
}

/// What a call of the C runtime returns on this use, when it does not go through: 0 for
/// nothing taken, or -1 with the errno that FARO_FAIL names.
std::optional<int> runtime_fault(std::string_view call, unsigned long& uses) {
  const std::optional<Fault> fault = fault_of(call, uses);
  if (!fault) return std::nullopt;
  if (*fault == Fault::kTakesNothing) return 0;
  errno = faro_fail::failure().error == "EIO" ? EIO : ENOSPC;
  return -1;
}

/// What a console call that moves `count` units returns on this use, when it does not go
/// through: TRUE with nothing moved, or FALSE with ERROR_GEN_FAILURE.
std::optional<BOOL> console_fault(std::string_view call, unsigned long& uses, LPDWORD count) {
  const std::optional<Fault> fault = fault_of(call, uses);
  if (!fault) return std::nullopt;
  if (*fault == Fault::kTakesNothing) {
    *count = 0;
    return TRUE;
  }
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
  if (const std::optional<int> result = runtime_fault("_write", uses)) return *result;
  return ::_write(fd, data, count);
}

int faro_fault_read(int fd, void* buffer, unsigned count) {
  static unsigned long uses = 0;
  if (const std::optional<int> result = runtime_fault("_read", uses)) return *result;
  return ::_read(fd, buffer, count);
}

BOOL WINAPI faro_fault_WriteConsoleW(HANDLE console, const VOID* text, DWORD units, LPDWORD written,
                                     LPVOID reserved) {
  static unsigned long uses = 0;
  if (const std::optional<BOOL> result = console_fault("WriteConsoleW", uses, written)) {
    return *result;
  }
  return ::WriteConsoleW(console, text, units, written, reserved);
}

BOOL WINAPI faro_fault_ReadConsoleW(HANDLE console, LPVOID text, DWORD units, LPDWORD read,
                                    PCONSOLE_READCONSOLE_CONTROL control) {
  static unsigned long uses = 0;
  if (const std::optional<BOOL> result = console_fault("ReadConsoleW", uses, read)) {
    return *result;
  }
  return ::ReadConsoleW(console, text, units, read, control);
}

BOOL WINAPI faro_fault_GetConsoleMode(HANDLE console, LPDWORD mode) {
  static unsigned long uses = 0;
  if (fault_of("GetConsoleMode", uses)) {
    ::SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return ::GetConsoleMode(console, mode);
}
