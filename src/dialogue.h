// The console dialogue: asks for a card count and a shuffle count, lists the fresh deck and
// each out-shuffle, and asks again until the input ends.
#ifndef FARO_DIALOGUE_H_
#define FARO_DIALOGUE_H_

#include "text_stream.h"

namespace faro {

/// Runs the dialogue on `in` and `out`, with its complaints about the input on `err`.
/// Returns the exit status: 0 once the input has ended, 1 as soon as `out` cannot be written
/// or `in` cannot be read, and 1 at the end if a complaint could not be written to `err`.
int run_dialogue(TextInput& in, TextOutput& out, TextOutput& err);

}  // namespace faro

#endif  // FARO_DIALOGUE_H_
