#include "deck.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace faro {

namespace {

/// The characters of one card in a listing line: "%4d" of a number up to 9999.
using CardField = std::array<char, 4>;

/// Formats `card` as "%4d" would; the deck's cards never need more than four characters.
constexpr CardField make_field(std::int32_t card) {
  CardField field{' ', ' ', ' ', ' '};
  for (std::size_t i = field.size(); i-- > 0;) {
    field[i] = static_cast<char>('0' + card % 10);
    card /= 10;
    if (card == 0) break;
  }
  return field;
}

/// The field of every card the deck can hold, by card number, made when the program is
/// compiled so that a listing line costs one copy of four bytes a card.
constexpr auto kCardFields = [] {
  std::array<CardField, kDeckCapacity + 1> fields{};
  for (std::int32_t card = 0; card <= kDeckCapacity; ++card) {
    fields[static_cast<std::size_t>(card)] = make_field(card);
  }
  return fields;
}();

/// Writes the field of `card` at `at` and returns the end of it.
char* put_card(char* at, std::int32_t card) {
  std::memcpy(at, kCardFields[static_cast<std::size_t>(card)].data(), sizeof(CardField));
  return at + sizeof(CardField);
}

/// A count or position, never negative here, as an index into the storage.
std::size_t index(std::int32_t i) { return static_cast<std::size_t>(i); }

/// Writes the cards in play as one listing line.
void write_listing(const Deck& deck, TextOutput& out) {
  const auto count = index(deck.card_count);
  char* at = out.begin_line(count * sizeof(CardField));
  for (std::size_t i = 0; i < count; ++i) at = put_card(at, deck.deck[i]);
  out.end_line(at);
}

}  // namespace

void reset_deck(Deck& deck, std::int32_t n, TextOutput& out) {
  assert(n <= kDeckCapacity);
  deck.card_count = n < 0 ? 0 : n;
  for (std::int32_t i = 0; i < deck.card_count; ++i) deck.deck[index(i)] = i + 1;
  write_listing(deck, out);
  deck.half = deck.card_count / 2;
  deck.odd = deck.card_count % 2 != 0;
}

void out_shuffle(Deck& deck, TextOutput& out) {
  // Cut: the top packet takes the top half, and for an odd count the middle card as well,
  // at index `half`; the bottom packet takes the rest.
  const auto half = index(deck.half);
  const std::size_t top_size = deck.odd ? half + 1 : half;
  const std::int32_t* const cards = deck.deck.data();
  std::copy(cards, cards + top_size, deck.top_packet.begin());
  std::copy(cards + top_size, cards + deck.card_count, deck.bottom_packet.begin());

  // Interleave the packets pair by pair, the top packet's card first so the top card stays
  // on top, and write each pair to the listing line as it goes into place. An odd count's
  // middle card comes last and goes to the bottom.
  char* at = out.begin_line(index(deck.card_count) * sizeof(CardField));
  for (std::size_t i = 0; i < half; ++i) {
    const std::int32_t top = deck.top_packet[i];
    const std::int32_t bottom = deck.bottom_packet[i];
    deck.deck[2 * i] = top;
    deck.deck[2 * i + 1] = bottom;
    at = put_card(at, top);
    at = put_card(at, bottom);
  }
  if (deck.odd) {
    deck.deck[2 * half] = deck.top_packet[half];
    at = put_card(at, deck.top_packet[half]);
  }
  out.end_line(at);
}

}  // namespace faro
