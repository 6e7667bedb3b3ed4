// The deck of numbered cards and its perfect out-shuffle.
#ifndef FARO_DECK_H_
#define FARO_DECK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace faro {

/// The most cards a deck holds.
constexpr std::int32_t kDeckCapacity = 1000;
/// The most cards a packet holds: half the deck.
constexpr std::int32_t kPacketCapacity = kDeckCapacity / 2;

/// One card, kept as the four characters of its listing field ("%4d" of its number) in one
/// 32-bit word: the field names the card, a listing line is a copy of the deck, and a
/// shuffle moves whole words.
using Card = std::uint32_t;

/// The card that bears `number`, 1 to kDeckCapacity.
Card card(std::int32_t number);

/// One order of the cards, top card first; only the first `card_count` are in play.
using DeckOrder = std::array<Card, kDeckCapacity>;

/// The working storage of the deck, made once and reused by every cycle of the dialogue.
struct Deck {
  /// The deck's order and room for the order after the next shuffle, which writes the new
  /// order beside the one it reads instead of over it.
  std::array<DeckOrder, 2> orders{};
  /// Which of `orders` is the deck's order.
  std::size_t current = 0;
  /// The cards in play this cycle, 0 to kDeckCapacity.
  std::int32_t card_count = 0;
  /// `card_count` divided by 2, rounded down.
  std::int32_t half = 0;
  /// Whether `card_count` is odd, so the top packet also takes the middle card.
  bool odd = false;
};

/// The cards in play, top card first.
std::span<const Card> cards_in_play(const Deck& deck);

/// The top packet of a cut: the top half of the deck, and for an odd count the middle card
/// too, at index `half`. A view into the deck.
std::span<const Card> top_packet(const Deck& deck);
/// The bottom packet of a cut: the rest of the deck. A view into the deck.
std::span<const Card> bottom_packet(const Deck& deck);

/// The bytes of the listing line of `n` cards, without its line end.
constexpr std::size_t listing_size(std::int32_t n) {
  return n < 0 ? 0 : static_cast<std::size_t>(n) * sizeof(Card);
}

/// Sets the deck to its starting order 1, 2, ..., n and writes that order at `line` as a
/// listing line without its line end: each card as "%4d". A negative `n` means an empty
/// deck, as 0 does; `n` must not exceed kDeckCapacity. `line` has room for listing_size(n)
/// bytes. Returns the end of what was written.
char* reset_deck(Deck& deck, std::int32_t n, char* line);

/// Performs one perfect out-shuffle: interleaves the top packet (the larger one for an odd
/// count) with the bottom packet, top card first. Writes the new order at `line` as
/// reset_deck() does, and returns the end of what was written.
char* out_shuffle(Deck& deck, char* line);

}  // namespace faro

#endif  // FARO_DECK_H_
