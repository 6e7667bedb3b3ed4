// The console dialogue: asks for a card count and a shuffle count, lists the fresh deck and
// each out-shuffle, and asks again until the input ends.
#ifndef FARO_DIALOGUE_H_
#define FARO_DIALOGUE_H_

#include <cstddef>

#include "decimal_counter.h"
#include "messages.h"
#include "text_stream.h"

namespace faro {

/// The most bytes a shuffle's heading takes, without its line end.
constexpr std::size_t kShuffleHeadingRoom = DecimalCounter::kMaxDigits + kShuffleHeadingWord.size();

/// Writes the heading of the shuffle whose number `number` holds, "%d回目", without its
/// line end, at `at`, which has room for kShuffleHeadingRoom bytes; returns its end.
char* write_shuffle_heading(char* at, const DecimalCounter& number);

/// Runs the dialogue on `in` and `out`, with its complaints about the input on `err`.
/// Returns the exit status: 0 once the input has ended, 1 as soon as `out` cannot be written
/// or `in` cannot be read, and 1 at the end if a complaint could not be written to `err`.
int run_dialogue(TextInput& in, TextOutput& out, TextOutput& err);

}  // namespace faro

#endif  // FARO_DIALOGUE_H_
