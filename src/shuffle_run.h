// A run of shuffles' lines: one shuffle at a time until the deck's order comes back, then
// in blocks of lines copied from the orders of that period.
#ifndef FARO_SHUFFLE_RUN_H_
#define FARO_SHUFFLE_RUN_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "deck.h"
#include "text_stream.h"

namespace faro {

/// Writes the lines of long runs of shuffles of one deck. A deck's order comes back after a
/// number of shuffles, its period, so once the orders of one period are known every later
/// listing is a copy of one of them, and consecutive shuffles' lines have one layout but
/// for the heading's digits: lines are then made in blocks, each a copy of a stretch of a
/// template of heading rooms and listings, into which the headings' digits go with two
/// stores each. A deck whose period does not fit the storage is shuffled one by one all
/// along, as a large deck's listings cost more than the shuffle that makes them anyway.
/// Made once and reused by every cycle of the dialogue. Shuffled one at a time all along,
/// bench/run.py's decks "0 × 30000000", "8 × 10000000" and "52 × 2000000" took 5.55, 2.03
/// and 0.92 times cat's time to /dev/null instead of 1.02, 0.61 and 0.42, on an AMD EPYC of
/// family 25, model 1 (Zen 3), under KVM.
class ShuffleRun {
 public:
  /// The most cards that the orders of one period may hold together.
  static constexpr std::size_t kPeriodCards = std::size_t{128} * 1024;

  /// Allocates the storage, which stays untouched until a deck needs it.
  ShuffleRun();

  /// The deck whose shuffles this run writes.
  Deck& deck() { return deck_; }

  /// Writes the lines of the shuffles numbered `first` to `last`, 1 <= `first`: for each,
  /// its heading "%d回目" and the deck's order after it, as write_shuffle() does; the deck
  /// stands in the order before shuffle `first`, and is left in the order after `last`.
  /// Writes nothing when `last` is below `first`. Returns false as soon as the output
  /// fails.
  bool write(TextOutput& out, std::int32_t first, std::int32_t last);

 private:
  /// Builds the template of `digits`-digit headings: enough lines for the largest block
  /// after each order of the period, each with room for its heading before the listing.
  void build_template(std::size_t digits);
  /// Writes the shuffles numbered `first` to `last`, all in one hundred and with the
  /// template's digits, from the template; `leading` holds their numbers' digits but the
  /// last two, and `phase` is the place in the period of the order after shuffle `first`,
  /// which is moved on past `last`. Returns false as soon as the output fails.
  bool write_hundred(TextOutput& out, const char* leading, std::int64_t first, std::int64_t last,
                     std::size_t& phase);

  Deck deck_;
  /// The orders of the period, cards_in_play() of each, the starting order first:
  /// kPeriodCards of them.
  const std::unique_ptr<Card[]> orders_;
  /// How many shuffles bring the deck back to its starting order; 0 while unknown.
  std::size_t period_ = 0;
  /// The template, of room for the largest: lines of `line_size_` bytes each, a heading's room
  /// and then the listing of the order that the line's place in the period gives.
  const std::unique_ptr<char[]> template_;
  /// The digits of the headings that the template has room for; 0 before it is built.
  std::size_t template_digits_ = 0;
  /// The bytes of one shuffle's two lines in the template.
  std::size_t line_size_ = 0;
  /// The most shuffles that one block holds.
  std::size_t block_shuffles_ = 0;
};

}  // namespace faro

#endif  // FARO_SHUFFLE_RUN_H_
