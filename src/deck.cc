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
  const std::span<const Card> cards = cards_in_play(deck);
  std::memcpy(line, cards.data(), cards.size_bytes());
  return line + cards.size_bytes();
}

/// Interleaves `pairs` pairs of cards, one from `top` and then one from `bottom`, into
/// `next` and, as listing fields, at `line`. None of the four overlaps another: saying so
/// lets the compiler move several pairs at a time without checking first. Without
/// __restrict__, which GCC and Clang take in standard mode too, bench/run.py's deck "998 ×
/// 100000", shuffled one shuffle at a time, took 0.83 to 0.86 times cat's time to
/// /dev/null instead of 0.73 to 0.76, on an AMD EPYC of family 25, model 1 (Zen 3), under
/// KVM.
void interleave(const Card* __restrict__ top, const Card* __restrict__ bottom, std::size_t pairs,
                Card* __restrict__ next, char* __restrict__ line) {
  for (std::size_t i = 0; i < pairs; ++i) {
    next[2 * i] = top[i];
    next[2 * i + 1] = bottom[i];
    std::memcpy(line + 2 * sizeof(Card) * i, top + i, sizeof(Card));
    std::memcpy(line + 2 * sizeof(Card) * i + sizeof(Card), bottom + i, sizeof(Card));
  }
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

char* reset_deck(Deck& deck, std::int32_t n, char* line) {
  assert(n <= kDeckCapacity);
  deck.card_count = std::max(n, 0);
  DeckOrder& order = deck.orders[deck.current];
  for (std::int32_t i = 0; i < deck.card_count; ++i) order[index(i)] = card(i + 1);
  deck.half = deck.card_count / 2;
  deck.odd = deck.card_count % 2 != 0;
  return write_listing(deck, line);
}

std::span<const Card> cards_in_play(const Deck& deck) {
  return {deck.orders[deck.current].data(), index(deck.card_count)};
}

std::span<const Card> top_packet(const Deck& deck) {
  const std::size_t size = index(deck.half) + (deck.odd ? 1 : 0);
  assert(size <= index(kPacketCapacity));
  return cards_in_play(deck).first(size);
}

std::span<const Card> bottom_packet(const Deck& deck) {
  return cards_in_play(deck).subspan(top_packet(deck).size(), index(deck.half));
}

char* out_shuffle(Deck& deck, char* line) {
  // Interleave the packets into the other order and straight into the line, pair by pair,
  // the top packet's card first so that the top card stays on top; an odd count's middle
  // card goes to the bottom. The other order then becomes the deck's.
  const std::span<const Card> top = top_packet(deck);
  const std::size_t half = index(deck.half);
  DeckOrder& next = deck.orders[1 - deck.current];
  interleave(top.data(), bottom_packet(deck).data(), half, next.data(), line);
  if (deck.odd) {
    next[2 * half] = top[half];
    std::memcpy(line + 2 * sizeof(Card) * half, &top[half], sizeof(Card));
  }
  deck.current = 1 - deck.current;
  return line + listing_size(deck.card_count);
}

}  // namespace faro
