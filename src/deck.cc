// The deck as listing fields, its starting order and its perfect out-shuffle.
#include "deck.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace faro {

namespace {

/// A count or position, never negative here, as an index into the storage.
std::size_t index(std::int32_t i) { return static_cast<std::size_t>(i); }

/// Copies the cards in play to `line` as their listing fields; returns the end.
char* write_listing(const Deck& deck, char* line) {
  const std::size_t size = listing_size(deck.card_count);
  std::memcpy(line, deck.cards.data(), size);
  return line + size;
}

}  // namespace

Card card(std::int32_t number) {
  char field[sizeof(Card)] = {' ', ' ', ' ', ' '};
  for (std::size_t i = sizeof field; i-- > 0 && number > 0; number /= 10) {
    field[i] = static_cast<char>('0' + number % 10);
  }
  Card bytes = 0;
  std::memcpy(&bytes, field, sizeof bytes);
  return bytes;
}

std::int32_t card_number(Card card) {
  char field[sizeof(Card)];
  std::memcpy(field, &card, sizeof field);
  std::int32_t number = 0;
  for (const char c : field) {
    if (c != ' ') number = number * 10 + (c - '0');
  }
  return number;
}

std::size_t listing_size(std::int32_t n) { return n < 0 ? 0 : index(n) * sizeof(Card); }

char* reset_deck(Deck& deck, std::int32_t n, char* line) {
  assert(n <= kDeckCapacity);
  deck.card_count = std::max(n, 0);
  for (std::int32_t i = 0; i < deck.card_count; ++i) deck.cards[index(i)] = card(i + 1);
  deck.half = deck.card_count / 2;
  deck.odd = deck.card_count % 2 != 0;
  return write_listing(deck, line);
}

std::span<const Card> top_packet(const Deck& deck) {
  const std::size_t size = index(deck.half) + (deck.odd ? 1 : 0);
  assert(size <= index(kPacketCapacity));
  return {deck.cards.data(), size};
}

std::span<const Card> bottom_packet(const Deck& deck) {
  return {deck.cards.data() + top_packet(deck).size(), index(deck.half)};
}

char* out_shuffle(Deck& deck, char* line) {
  // Interleave the packets straight into the line, pair by pair, the top packet's card
  // first so that the top card stays on top; an odd count's middle card goes to the
  // bottom. The line then holds the new order, which becomes the deck.
  const Card* const top = top_packet(deck).data();
  const Card* const bottom = bottom_packet(deck).data();
  const std::size_t half = index(deck.half);
  constexpr std::size_t kPair = 2 * sizeof(Card);
  for (std::size_t i = 0; i < half; ++i) {
    std::memcpy(line + kPair * i, top + i, sizeof(Card));
    std::memcpy(line + kPair * i + sizeof(Card), bottom + i, sizeof(Card));
  }
  if (deck.odd) std::memcpy(line + kPair * half, top + half, sizeof(Card));
  const std::size_t size = listing_size(deck.card_count);
  std::memcpy(deck.cards.data(), line, size);
  return line + size;
}

}  // namespace faro
