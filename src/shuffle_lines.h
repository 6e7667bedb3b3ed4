// One shuffle's two lines, its heading and the deck's new order, written in one room.
#ifndef FARO_SHUFFLE_LINES_H_
#define FARO_SHUFFLE_LINES_H_

#include <cstddef>

#include "decimal_counter.h"
#include "deck.h"
#include "messages.h"
#include "text_stream.h"

namespace faro {

/// Writes the heading of the shuffle whose number `number` holds, "%d回目", then performs
/// that out-shuffle of `deck` and writes the deck's new order: two lines. Counts `number` up
/// to the next shuffle's.
inline void write_shuffle(TextOutput& out, DecimalCounter& number, Deck& deck) {
  // The heading and the listing share one room of the buffer, the heading's being that of
  // the longest number.
  constexpr std::size_t kHeadingRoom = DecimalCounter::kMaxDigits + kShuffleHeadingWord.size();
  char* const heading =
      out.begin_line(kHeadingRoom + TextOutput::kLineEnd.size() + listing_size(deck.card_count));
  char* const heading_end = number.write(heading);
  char* const listing = TextOutput::next_line(
      heading_end + kShuffleHeadingWord.copy(heading_end, kShuffleHeadingWord.size()));
  out.end_line(out_shuffle(deck, listing));
  number.increment();
}

}  // namespace faro

#endif  // FARO_SHUFFLE_LINES_H_
