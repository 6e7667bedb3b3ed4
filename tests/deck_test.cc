#include "deck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace faro {
namespace {

using testing::fresh_deck;
using testing::listing;
using testing::MemorySink;

/// A deck writing to memory through a buffered text stream.
struct DeckFixture : ::testing::Test {
  /// Everything written since the last call.
  std::string take() {
    out.flush();
    std::string bytes = std::move(sink.bytes);
    sink.bytes.clear();
    return bytes;
  }
  /// The cards in play, top first.
  std::vector<int> cards() const {
    return {deck.deck.begin(), deck.deck.begin() + deck.card_count};
  }

  MemorySink sink;
  TextOutput out{sink, /*interactive=*/false};
  Deck deck;
};

TEST_F(DeckFixture, ResetListsTheStartingOrder) {
  reset_deck(deck, 3, out);
  EXPECT_EQ(take(), "   1   2   3\r\n");
  reset_deck(deck, 0, out);
  EXPECT_EQ(take(), "\r\n");
}

TEST_F(DeckFixture, ThousandCardsRunTogetherAtTheEnd) {
  reset_deck(deck, 1000, out);
  const std::string line = take();
  EXPECT_EQ(line.size(), 4002u);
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
    reset_deck(deck, c.n, out);
    take();
    out_shuffle(deck, out);
    EXPECT_EQ(take(), listing(c.after));
    EXPECT_EQ(cards(), c.after);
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
    reset_deck(deck, c.n, out);
    const std::string start = take();
    int shuffles = 0;
    std::string line;
    do {
      out_shuffle(deck, out);
      line = take();
      ++shuffles;
      // Every listing is the deck's new order, whatever the shuffle.
      ASSERT_EQ(line, listing(cards()));
    } while (line != start && shuffles < 100);
    EXPECT_EQ(shuffles, c.shuffles);
    EXPECT_EQ(cards(), fresh_deck(c.n));
  }
}

TEST_F(DeckFixture, OddDeckSendsTheMiddleCardToTheBottom) {
  reset_deck(deck, 999, out);
  out_shuffle(deck, out);
  EXPECT_EQ(deck.half, 499);
  EXPECT_TRUE(deck.odd);
  EXPECT_EQ(deck.top_packet[0], 1);
  EXPECT_EQ(deck.top_packet[498], 499);
  EXPECT_EQ(deck.top_packet[499], 500);
  EXPECT_EQ(deck.bottom_packet[0], 501);
  EXPECT_EQ(deck.bottom_packet[498], 999);
  EXPECT_EQ(deck.deck[998], 500);
  EXPECT_EQ(deck.deck[997], 999);
}

TEST_F(DeckFixture, NegativeCountIsAnEmptyDeck) {
  for (const int n : {-1, -2, -3, -4, -2147483647 - 1}) {
    SCOPED_TRACE(n);
    reset_deck(deck, n, out);
    EXPECT_EQ(take(), "\r\n");
    out_shuffle(deck, out);
    out_shuffle(deck, out);
    EXPECT_EQ(take(), "\r\n\r\n");
  }
}

TEST_F(DeckFixture, ResetStartsAfreshWhateverCameBefore) {
  reset_deck(deck, 10, out);
  out_shuffle(deck, out);
  reset_deck(deck, 3, out);
  out_shuffle(deck, out);
  take();
  reset_deck(deck, 8, out);
  EXPECT_EQ(take(), listing(fresh_deck(8)));
  out_shuffle(deck, out);
  EXPECT_EQ(take(), listing({1, 5, 2, 6, 3, 7, 4, 8}));
}

}  // namespace
}  // namespace faro
