// Unit tests of one shuffle's heading and listing, at every offset from a block's end.
#include "shuffle_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "test_support.h"

namespace faro {
namespace {

using testing::fresh_deck;
using testing::listing;
using testing::MemorySink;

TEST(WriteShuffle, BothLinesAreWholeAtEveryOffsetFromTheBlockEnd) {
  // Headings of each width, with an empty deck's listing and a short one, written when
  // the block has from none to more than both lines' bytes left.
  const std::string heading_word(kShuffleHeadingWord);
  for (const int n : {0, 3}) {
    const std::string shuffled = listing(testing::out_shuffled(fresh_deck(n)));
    for (const std::int32_t number : {1, 10, 1234567, 2147483647}) {
      const std::string expected = std::to_string(number) + heading_word + "\r\n" + shuffled;
      for (std::size_t room = 0; room <= expected.size() + 8; ++room) {
        SCOPED_TRACE(std::to_string(n) + " cards, shuffle " + std::to_string(number) +
                     " with room " + std::to_string(room));
        MemorySink sink;
        TextOutput out(sink, Buffering::kBlocks);
        const auto deck = std::make_unique<Deck>();
        std::string start(listing_size(n), ' ');
        reset_deck(*deck, n, start.data());
        const std::string filler(ByteSink::kPipeBlock - room, 'x');
        out.write(filler);
        DecimalCounter counter(number);
        write_shuffle(out, counter, *deck);
        char next[DecimalCounter::kMaxDigits];
        EXPECT_EQ(std::string(next, counter.write(next)), std::to_string(std::int64_t{number} + 1));
        out.write("!");
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(sink.bytes, filler + expected + "!");
      }
    }
  }
}

}  // namespace
}  // namespace faro
