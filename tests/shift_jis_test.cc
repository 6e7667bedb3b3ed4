#include "shift_jis.h"

#include <gtest/gtest.h>

#include <string>

namespace faro {
namespace {

TEST(ShiftJis, WholeCharactersStopBeforeALoneLeadByte) {
  const struct {
    std::string text;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"   1   2\r\n", 10},
      // カード: every character whole, then each cut inside the last one.
      {"\x83\x4a\x81\x5b\x83\x68", 6},
      {"\x83\x4a\x81\x5b\x83", 4},
      {"\x83", 0},
      // 回 is 89 F1: its trail byte F1 looks like a lead byte but ends a character.
      {"\x89\xf1", 2},
      {"\x89\xf1\x96", 2},
      // A trail byte in the ASCII range: ＋ is 81 7B.
      {"1\x81\x7b", 3},
      {"1\x81", 1},
      // Half-width katakana (A1 to DF) are single bytes.
      {"\xb6\xb0", 2},
      {"\xb6\x81", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(whole_characters(c.text.data(), c.text.size()), c.whole);
  }
}

}  // namespace
}  // namespace faro
