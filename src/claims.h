// Claims that a condition never holds, or always does, made code as SQLite makes them:
// NEVER(X) and ALWAYS(X) stand where the code still handles the case it claims cannot
// come. Where claims are checked (the sanitizer build and the Windows build of the tests'
// faro_faults.exe), a claim that fails stops the program; under coverage each is the
// constant it claims, so that the branch no test can take is not counted; in the shipped
// program each is the plain test. Nothing here includes any other piece.
#ifndef FARO_CLAIMS_H_
#define FARO_CLAIMS_H_

#include <cstdlib>

namespace faro {

/// Stops the program when a claim fails: a test has reached what was claimed not to come.
[[noreturn]] inline void claim_failed() { std::abort(); }

}  // namespace faro

#if defined(FARO_CLAIMS_CONSTANT)
#define NEVER(X) false
#define ALWAYS(X) true
#elif defined(FARO_CLAIMS_CHECKED)
#define NEVER(X) ((X) ? (::faro::claim_failed(), true) : false)
#define ALWAYS(X) ((X) ? true : (::faro::claim_failed(), false))
#else
#define NEVER(X) (X)
#define ALWAYS(X) (X)
#endif

#endif  // FARO_CLAIMS_H_
