// The console dialogue: asks for a card count and a shuffle count, lists the fresh deck and
// each out-shuffle, and asks again until the input ends.
#ifndef FARO_DIALOGUE_H_
#define FARO_DIALOGUE_H_

#include "decimal_counter.h"
#include "text_stream.h"

namespace faro {

/// Writes the heading of the shuffle whose number `number` holds, "%d回目", as one line.
void write_shuffle_heading(TextOutput& out, const DecimalCounter& number);

/// Runs the dialogue on `in` and `out`, with its complaints about the input on `err`.
/// Returns the exit status: 0 once the input has ended, 1 as soon as `out` cannot be written
/// or `in` cannot be read, and 1 at the end if a complaint could not be written to `err`.
int run_dialogue(TextInput& in, TextOutput& out, TextOutput& err);

}  // namespace faro

#endif  // FARO_DIALOGUE_H_
