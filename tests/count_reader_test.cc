// Unit tests of reading a count as "%d" does.
#include "count_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_line.h"
#include "test_support.h"

namespace faro {
namespace {

using testing::MemorySink;
using testing::MemorySource;

/// Input served in the given reads, read by read_count().
struct Reader {
  explicit Reader(std::vector<std::string> chunks) : source(std::move(chunks)) {}

  /// What is left of the input: every byte that text input still yields.
  std::string rest() { return testing::read_all(in); }

  // Declaration order matters here: out binds to sink, and in binds to source, out and no_console,
  // so each must be declared before the stream that uses it.
  MemorySink sink;
  TextOutput out{sink, Buffering::kBlocks};
  MemorySource source;
  ConsoleLine no_console{nullptr, nullptr};
  TextInput in{source, out, no_console};
};

struct Case {
  std::string input;
  ReadStatus status;
  std::int32_t value;
  // What text input yields after the read, not the raw bytes: CR is dropped and nothing follows a
  // Ctrl-Z, so "8\r\n" leaves "\n".
  std::string rest;
};

TEST(ReadCount, FollowsTheDecimalRules) {
  // A sign is consumed even when no digit follows, so "+-3" leaves "-3", whereas "abc\n" is left
  // whole. A number out of range is still consumed to its last digit. Some literals are split
  // because a hex escape would otherwise take in the digits after it, and the NUL case passes its
  // length because a plain literal would end there.
  const Case cases[] = {
      {"8\n", ReadStatus::kNumber, 8, "\n"},
      {" \t\n\v\f\r 42 x", ReadStatus::kNumber, 42, " x"},
      {"+7", ReadStatus::kNumber, 7, ""},
      {"-12\n", ReadStatus::kNumber, -12, "\n"},
      {"007\n", ReadStatus::kNumber, 7, "\n"},
      {"0", ReadStatus::kNumber, 0, ""},
      {"8 1\n", ReadStatus::kNumber, 8, " 1\n"},
      {"8\r\n", ReadStatus::kNumber, 8, "\n"},
      {"1\r2\r\n", ReadStatus::kNumber, 12, "\n"},
      {"12abc", ReadStatus::kNumber, 12, "abc"},
      {"2147483647\n", ReadStatus::kNumber, 2147483647, "\n"},
      {"-2147483648\n", ReadStatus::kNumber, -2147483647 - 1, "\n"},
      {"2147483648\n", ReadStatus::kOutOfRange, 0, "\n"},
      {"-2147483649 5", ReadStatus::kOutOfRange, 0, " 5"},
      {"99999999999999999999999999\n", ReadStatus::kOutOfRange, 0, "\n"},
      {"abc\n", ReadStatus::kNoNumber, 0, "abc\n"},
      {"-\n5", ReadStatus::kNoNumber, 0, "\n5"},
      {"+-3", ReadStatus::kNoNumber, 0, "-3"},
      {"- 3", ReadStatus::kNoNumber, 0, " 3"},
      {std::string("\0 5", 3), ReadStatus::kNoNumber, 0, std::string("\0 5", 3)},
      // Full-width 8 and a full-width space: Shift_JIS pairs, neither digit nor space.
      {"\x82\x57\n", ReadStatus::kNoNumber, 0, "\x82\x57\n"},
      {"\x81\x40"
       "5",
       ReadStatus::kNoNumber, 0,
       "\x81\x40"
       "5"},
      {"", ReadStatus::kEnd, 0, ""},
      {"  \n\r\n\n", ReadStatus::kEnd, 0, ""},
      {"-", ReadStatus::kEnd, 0, ""},
      {"\x1a"
       "5\n",
       ReadStatus::kEnd, 0, ""},
      {"\n\x1a", ReadStatus::kEnd, 0, ""},
      {"12\x1a"
       "34",
       ReadStatus::kNumber, 12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    Reader reader({c.input});
    const ReadResult result = read_count(reader.in);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.value, c.value);
    // Checked last, because rest() drains the input that read_count() reads from.
    EXPECT_EQ(reader.rest(), c.rest);
  }
}

TEST(ReadCount, NumberAndSpaceMaySpanReads) {
  Reader split({"1", "2", "34", "\n"});
  EXPECT_EQ(read_count(split.in).value, 1234);
  EXPECT_EQ(split.rest(), "\n");

  // More white space than one buffer holds, then the number.
  Reader spaced({std::string(3 * TextInput::kBufferSize, ' ') + "56\n"});
  // The 196608 spaces fill the 65536-byte buffer three times, so skipping white space has to carry
  // on across refills.
  EXPECT_EQ(read_count(spaced.in).value, 56);
}

TEST(ReadCount, AMillionLeadingZerosAreStillSeven) {
  // Leading zeros add nothing to the value, so the range has to be judged by the value and not by
  // the number of digits.
  Reader reader({std::string(1000000, '0') + "7\n"});
  const ReadResult result = read_count(reader.in);
  EXPECT_EQ(result.status, ReadStatus::kNumber);
  EXPECT_EQ(result.value, 7);
}

TEST(ReadCount, AnswersOnOneLineAreReadInTurn) {
  Reader reader({"8 1\n"});
  EXPECT_EQ(read_count(reader.in).value, 8);
  EXPECT_EQ(read_count(reader.in).value, 1);
  // Only the line feed is left by now; it is skipped as white space and the end follows.
  EXPECT_EQ(read_count(reader.in).status, ReadStatus::kEnd);
}

TEST(DiscardLine, ConsumesThroughTheLineFeed) {
  Reader reader({"abc def\nnext\n"});
  discard_line(reader.in);
  EXPECT_EQ(reader.rest(), "next\n");

  Reader unended({"no line end"});
  discard_line(unended.in);
  EXPECT_EQ(unended.rest(), "");

  // The line is longer than the buffer and its line feed comes in a later read, so discarding must
  // go on through refills and stop right before the 9.
  Reader long_line({std::string(200000, 'x'), "\n9\n"});
  discard_line(long_line.in);
  EXPECT_EQ(read_count(long_line.in).value, 9);
}

}  // namespace
}  // namespace faro
