// Unit tests of a run of shuffles' lines, one at a time and in blocks from the period.
#include "shuffle_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "deck.h"
#include "faro_texts.h"
#include "test_support.h"

namespace faro {
namespace {

using testing::fresh_deck;
using testing::kHeadingWordBytes;
using testing::listing;
using testing::MemorySink;
using testing::out_shuffled;

/// The lines of the shuffles `first` to `last` of a fresh deck of `cards` cards, as a
/// plain loop prints them: each heading with printf's "%d", each listing with "%4d".
/// `after` receives the deck after the last.
std::string printed(int cards, std::int64_t first, std::int64_t last, std::vector<int>& after) {
  std::string text;
  after = fresh_deck(cards);
  for (std::int64_t number = first; number <= last; ++number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    after = out_shuffled(after);
    text += digits + kHeadingWordBytes + "\r\n" + listing(after);
  }
  return text;
}

/// The deck's order as listing fields, as listing() prints them but without the line end.
std::string fields(const Deck& deck) {
  const std::span<const Card> cards = cards_in_play(deck);
  return {reinterpret_cast<const char*>(cards.data()), cards.size_bytes()};
}

TEST(ShuffleRun, EveryLineIsAsAPlainLoopPrintsIt) {
  // Decks whose period is 1 (0 to 2 cards), 2, 3, 8 and 36, one too long to be kept (998
  // cards, 332), across each carry into one more digit, up to the largest shuffle number,
  // and short runs that end before the period or the first block.
  const int decks[] = {0, 1, 2, 3, 7, 52, 1000, 998};
  const struct {
    std::int32_t first;
    std::int32_t last;
  } ranges[] = {
      {1, 0},
      {1, 5},
      {1, 250},
      {95, 130},
      {950, 1100},
      {9999, 10001},
      {99950, 100150},
      {999990, 1000010},
      {9999900, 10000200},
      {99999999, 100000001},
      {999999950, 1000000100},
      {2147483500, 2147483647},
  };
  for (const int cards : decks) {
    for (const auto& range : ranges) {
      SCOPED_TRACE(std::to_string(cards) + " cards, shuffles " + std::to_string(range.first) +
                   " to " + std::to_string(range.last));
      std::vector<int> after;
      const std::string expected = printed(cards, range.first, range.last, after);
      // Before the lines, nothing, or all but one byte of a block.
      for (const std::size_t filler : {std::size_t{0}, ByteSink::kPipeBlock - 1}) {
        MemorySink sink;
        TextOutput out(sink, Buffering::kBlocks);
        out.write(std::string(filler, 'x'));
        const auto run = std::make_unique<ShuffleRun>();
        std::string start(listing_size(cards), ' ');
        reset_deck(run->deck(), cards, start.data());
        ASSERT_TRUE(run->write(out, range.first, range.last));
        ASSERT_TRUE(out.flush());
        ASSERT_EQ(sink.bytes.size(), filler + expected.size());
        const std::string written = sink.bytes.substr(filler);
        if (written != expected) {
          std::size_t at = 0;
          while (written[at] == expected[at]) ++at;
          FAIL() << "first difference at byte " << at << ": "
                 << testing::from_cp932(written.substr(at - at % 64, 128)) << " instead of "
                 << testing::from_cp932(expected.substr(at - at % 64, 128));
        }
        EXPECT_EQ(fields(run->deck()) + "\r\n", listing(after));
      }
    }
  }
}

TEST(ShuffleRun, EveryCycleFindsItsOwnPeriod) {
  // One run's storage for decks of other periods in turn, the longest period first.
  const auto run = std::make_unique<ShuffleRun>();
  for (const int cards : {1000, 8, 52, 0, 7}) {
    SCOPED_TRACE(cards);
    std::vector<int> after;
    const std::string expected = printed(cards, 1, 300, after);
    MemorySink sink;
    TextOutput out(sink, Buffering::kBlocks);
    std::string start(listing_size(cards), ' ');
    reset_deck(run->deck(), cards, start.data());
    ASSERT_TRUE(run->write(out, 1, 300));
    ASSERT_TRUE(out.flush());
    EXPECT_TRUE(sink.bytes == expected);
  }
}

/// Keeps the size of every write.
class SizedSink : public MemorySink {
 public:
  bool write(const char* data, std::size_t size) override {
    sizes.push_back(size);
    return MemorySink::write(data, size);
  }
  std::vector<std::size_t> sizes;
};

TEST(ShuffleRun, EachWriteIsAWholeBlockButForLessThanALine) {
  // Into a pipe's block and a file's, each write but the last falls short of a whole
  // block by less than one shuffle's two lines.
  const struct {
    int cards;
    std::int32_t shuffles;
  } runs[] = {{0, 100000}, {8, 100000}, {52, 20000}, {1000, 3000}, {998, 2000}};
  for (const auto& r : runs) {
    for (const std::size_t block : {ByteSink::kPipeBlock, std::size_t{256} * 1024}) {
      SCOPED_TRACE(std::to_string(r.cards) + " cards into blocks of " + std::to_string(block));
      SizedSink sink;
      sink.block = block;
      TextOutput out(sink, Buffering::kBlocks);
      const auto run = std::make_unique<ShuffleRun>();
      std::string start(listing_size(r.cards), ' ');
      reset_deck(run->deck(), r.cards, start.data());
      ASSERT_TRUE(run->write(out, 1, r.shuffles));
      ASSERT_TRUE(out.flush());
      std::vector<int> after;
      ASSERT_TRUE(sink.bytes == printed(r.cards, 1, r.shuffles, after));
      ASSERT_GT(sink.sizes.size(), 2U);
      const std::size_t lines = listing_size(r.cards) + std::to_string(r.shuffles).size() + 8;
      for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i) {
        ASSERT_LE(sink.sizes[i], block) << "write " << i;
        ASSERT_GT(sink.sizes[i], block - lines) << "write " << i;
      }
    }
  }
}

TEST(ShuffleRun, StopsAtTheFirstFailedWrite) {
  // Each path: one at a time before the first block, in blocks of each size, and a deck
  // shuffled one at a time all along; the output fails at once or after some blocks.
  for (const int cards : {0, 8, 52, 1000, 998}) {
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{100000}}) {
      SCOPED_TRACE(std::to_string(cards) + " cards, failing after " + std::to_string(capacity));
      MemorySink sink(capacity);
      TextOutput out(sink, Buffering::kBlocks);
      const auto run = std::make_unique<ShuffleRun>();
      std::string start(listing_size(cards), ' ');
      reset_deck(run->deck(), cards, start.data());
      EXPECT_FALSE(run->write(out, 1, 1000000));
      EXPECT_TRUE(out.failed());
      // What went out before the failure is the start of the lines: each shuffle's two
      // lines take more than listing_size() + 8 bytes.
      std::vector<int> after;
      const auto enough = static_cast<std::int64_t>(capacity / (listing_size(cards) + 8)) + 2;
      EXPECT_TRUE(printed(cards, 1, enough, after).starts_with(sink.bytes));
    }
  }
}

}  // namespace
}  // namespace faro
