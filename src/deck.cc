#include "deck.h"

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

/// Room for one listing line of `count` cards, without its line end.
char* reserve_line(TextOutput& out, std::int32_t count) {
  return out.reserve(static_cast<std::size_t>(count) * sizeof(CardField));
}

std::size_t index(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

void reset_deck(Deck& deck, std::int32_t n, TextOutput& out) {
  assert(n <= kDeckCapacity);
  deck.card_count = n < 0 ? 0 : n;
  char* at = reserve_line(out, deck.card_count);
  for (std::int32_t i = 0; i < deck.card_count; ++i) {
    deck.deck[index(i)] = i + 1;
    at = put_card(at, i + 1);
  }
  out.commit(at);
  out.write("\n");
  deck.half = deck.card_count / 2;
  deck.odd = deck.card_count % 2 != 0;
}

void out_shuffle(Deck& deck, TextOutput& out) {
  const std::int32_t half = deck.half;
  // For an odd count the middle card belongs to the top packet, so the bottom packet
  // starts one place further down.
  const std::int32_t bottom_start = deck.odd ? half + 1 : half;

  // Fill the packets pair by pair and write each pair as it is taken: the top packet's
  // card, then the bottom packet's. That is already the new order of the deck.
  char* at = reserve_line(out, deck.card_count);
  for (std::int32_t i = 0; i < half; ++i) {
    deck.top_packet[index(i)] = deck.deck[index(i)];
    deck.bottom_packet[index(i)] = deck.deck[index(bottom_start + i)];
    at = put_card(at, deck.top_packet[index(i)]);
    at = put_card(at, deck.bottom_packet[index(i)]);
  }
  if (deck.odd) {
    deck.top_packet[index(half)] = deck.deck[index(half)];
    at = put_card(at, deck.top_packet[index(half)]);
  }
  out.commit(at);
  out.write("\n");

  for (std::int32_t i = 0; i < half; ++i) {
    deck.deck[index(2 * i)] = deck.top_packet[index(i)];
    deck.deck[index(2 * i + 1)] = deck.bottom_packet[index(i)];
  }
  if (deck.odd) deck.deck[index(2 * half)] = deck.top_packet[index(half)];
}

}  // namespace faro
