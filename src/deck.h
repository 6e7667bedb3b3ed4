// The deck of numbered cards and its perfect out-shuffle.
#ifndef FARO_DECK_H_
#define FARO_DECK_H_

#include <array>
#include <cstdint>

#include "text_stream.h"

namespace faro {

/// The most cards a deck holds.
constexpr std::int32_t kDeckCapacity = 1000;
/// The most cards a packet holds: half the deck.
constexpr std::int32_t kPacketCapacity = kDeckCapacity / 2;

/// The working storage of the deck, made once and reused by every cycle of the dialogue.
struct Deck {
  /// The cards, top card first; only the first `card_count` are in play.
  std::array<std::int32_t, kDeckCapacity> deck{};
  /// During a shuffle, the top half of the deck, and for an odd count the middle card too.
  std::array<std::int32_t, kPacketCapacity> top_packet{};
  /// During a shuffle, the bottom half of the deck.
  std::array<std::int32_t, kPacketCapacity> bottom_packet{};
  /// The cards in play this cycle, 0 to kDeckCapacity.
  std::int32_t card_count = 0;
  /// `card_count` divided by 2, rounded down.
  std::int32_t half = 0;
  /// Whether `card_count` is odd, so the top packet also takes the middle card.
  bool odd = false;
};

/// Sets the deck to its starting order 1, 2, ..., n and writes that order as one listing
/// line: each card as "%4d", then "\n". A negative `n` means an empty deck, as 0 does.
/// `n` must not exceed kDeckCapacity.
void reset_deck(Deck& deck, std::int32_t n, TextOutput& out);

/// Performs one perfect out-shuffle: cuts the deck into a top packet (the larger one for an
/// odd count) and a bottom packet and interleaves them, top card first. Writes the new order
/// as one listing line.
void out_shuffle(Deck& deck, TextOutput& out);

}  // namespace faro

#endif  // FARO_DECK_H_
