// Unit tests of the deck, its listings and its out-shuffle.
#include "deck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "test_support.h"

namespace faro {
namespace {

/// The listing fields of `cards`, one after another, then the line end the stream adds.
std::string fields(std::span<const Card> cards) {
  std::string line;
  for (const Card c : cards) {
    char field[sizeof(Card)];
    std::memcpy(field, &c, sizeof field);
    line.append(field, sizeof field);
  }
  return line + "\r\n";
}

using testing::fresh_deck;
using testing::listing;

/// A deck and a line to list it on.
struct DeckFixture : ::testing::Test {
  /// Resets the deck to `n` cards; returns its listing with the line end the stream adds.
  std::string reset(int n) { return listed(reset_deck(deck, n, buffer.data())); }
  /// Shuffles the deck once; returns its listing with the line end the stream adds.
  std::string shuffle() { return listed(out_shuffle(deck, buffer.data())); }
  /// The buffer up to `end`, which must be where the listing's size says, then CR LF.
  std::string listed(const char* end) {
    EXPECT_EQ(static_cast<std::size_t>(end - buffer.data()), listing_size(deck.card_count));
    return std::string(static_cast<const char*>(buffer.data()), end) + "\r\n";
  }
  /// The fields of the cards in play, top first, as the deck holds them.
  std::string cards() const { return fields(cards_in_play(deck)); }

  std::array<char, listing_size(kDeckCapacity)> buffer{};
  Deck deck;
};

TEST(Card, IsItsListingField) {
  for (int number = 1; number <= kDeckCapacity; ++number) {
    SCOPED_TRACE(number);
    const Card c = card(number);
    EXPECT_EQ(fields({&c, 1}), listing({number}));
  }
}

TEST(Deck, ListingWritesExactlyItsSizeAndNoMore) {
  // Each deck is listed into room of exactly listing_size(n) bytes, followed by guard
  // bytes that neither the starting order nor a shuffle may touch.
  constexpr std::size_t kGuard = 16;
  for (const int n : {-2147483647 - 1, -3, -1, 0, 1, 2, 7, 8, 999, 1000}) {
    SCOPED_TRACE(n);
    const auto deck = std::make_unique<Deck>();
    const std::size_t size = listing_size(n);
    std::vector<char> line(size + kGuard, '#');
    EXPECT_EQ(reset_deck(*deck, n, line.data()), line.data() + size);
    for (int shuffle = 0; shuffle < 2; ++shuffle) {
      EXPECT_EQ(out_shuffle(*deck, line.data()), line.data() + size);
    }
    EXPECT_EQ(std::string(line.data() + size, kGuard), std::string(kGuard, '#'));
  }
}

TEST_F(DeckFixture, ResetListsTheStartingOrder) {
  EXPECT_EQ(reset(3), "   1   2   3\r\n");
  EXPECT_EQ(reset(0), "\r\n");
}

TEST_F(DeckFixture, ThousandCardsRunTogetherAtTheEnd) {
  const std::string line = reset(1000);
  EXPECT_EQ(line.size(), 4002U);
  EXPECT_EQ(line.substr(line.size() - 14), " 998 9991000\r\n");
  EXPECT_EQ(line, listing(fresh_deck(1000)));
}

struct OneShuffle {
  int n;
  std::vector<int> after;
};

TEST_F(DeckFixture, OneShuffleGivesTheKnownOrder) {
  const OneShuffle cases[] = {
      {0, {}},
      {1, {1}},
      {2, {1, 2}},
      {3, {1, 3, 2}},
      {7, {1, 5, 2, 6, 3, 7, 4}},
      {8, {1, 5, 2, 6, 3, 7, 4, 8}},
      {10, {1, 6, 2, 7, 3, 8, 4, 9, 5, 10}},
  };
  for (const OneShuffle& c : cases) {
    SCOPED_TRACE(c.n);
    reset(c.n);
    EXPECT_EQ(shuffle(), listing(c.after));
    EXPECT_EQ(cards(), listing(c.after));
  }
}

struct Period {
  int n;
  int shuffles;
};

TEST_F(DeckFixture, DeckComesBackAfterItsPeriod) {
  const Period cases[] = {{1, 1},  {2, 1},  {3, 2},    {7, 3},    {8, 3},
                          {10, 6}, {52, 8}, {999, 36}, {1000, 36}};
  for (const Period& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string start = reset(c.n);
    int shuffles = 0;
    std::string line;
    do {
      line = shuffle();
      ++shuffles;
      // Every listing is the deck's new order, whatever the shuffle.
      ASSERT_EQ(line, cards());
    } while (line != start && shuffles < 100);
    EXPECT_EQ(shuffles, c.shuffles);
    EXPECT_EQ(cards(), listing(fresh_deck(c.n)));
  }
}

TEST_F(DeckFixture, OddDeckSendsTheMiddleCardToTheBottom) {
  reset(999);
  EXPECT_EQ(deck.half, 499);
  EXPECT_TRUE(deck.odd);
  // The cut: the top packet holds cards 1 to 499 and the middle card at index 499.
  const std::span<const Card> top = top_packet(deck);
  const std::span<const Card> bottom = bottom_packet(deck);
  ASSERT_EQ(top.size(), 500U);
  ASSERT_EQ(bottom.size(), 499U);
  EXPECT_EQ(fields(top.first(1)), listing({1}));
  EXPECT_EQ(fields(top.last(2)), listing({499, 500}));
  EXPECT_EQ(fields(bottom.first(1)), listing({501}));
  EXPECT_EQ(fields(bottom.last(1)), listing({999}));
  shuffle();
  EXPECT_EQ(fields(cards_in_play(deck).last(2)), listing({999, 500}));
}

TEST_F(DeckFixture, NegativeCountIsAnEmptyDeck) {
  for (const int n : {-1, -2, -3, -4, -2147483647 - 1}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(reset(n), "\r\n");
    EXPECT_EQ(shuffle(), "\r\n");
    EXPECT_EQ(shuffle(), "\r\n");
  }
}

TEST_F(DeckFixture, ResetStartsAfreshWhateverCameBefore) {
  reset(10);
  shuffle();
  reset(3);
  shuffle();
  EXPECT_EQ(reset(8), listing(fresh_deck(8)));
  EXPECT_EQ(shuffle(), listing({1, 5, 2, 6, 3, 7, 4, 8}));
}

}  // namespace
}  // namespace faro
