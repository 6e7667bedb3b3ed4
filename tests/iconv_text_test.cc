// Unit tests of converting Shift_JIS text with iconv.
#include "iconv_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "test_support.h"

namespace faro {
namespace {

/// `text` converted by iconv from code page 932 to `charset`, every character of it.
std::string converted(const char* charset, std::string_view text) {
  const std::optional<std::string> out = testing::iconv_converted(text, charset);
  EXPECT_TRUE(out.has_value());
  return out.value_or("");
}

TEST(ConvertSome, RefusedCharacterGoesOutAsBothItsBytes) {
  // Big5-HKSCS has カードの枚 and は？ but no 数 (90 94): that character is kept as its two
  // Shift_JIS bytes, and converting goes on after it, whatever the room.
  const std::string prompt = "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x96\x87\x90\x94\x82\xcd\x81\x48";
  const std::string expected = converted("BIG5-HKSCS", "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x96\x87") +
                               "\x90\x94" + converted("BIG5-HKSCS", "\x82\xcd\x81\x48");
  const iconv_t cd = iconv_open("BIG5-HKSCS", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (std::size_t room = 2; room <= expected.size() + 1; ++room) {
    SCOPED_TRACE(room);
    std::string_view rest = prompt;
    std::string out;
    std::string piece(room, '\0');
    for (int pieces = 0; !rest.empty() && pieces < 100; ++pieces) {
      out.append(piece.data(), convert_some(cd, rest, piece.data(), room));
    }
    EXPECT_EQ(out, expected);
  }
  iconv_close(cd);
}

TEST(ConvertSome, RoomForPartOfACharacterIsNoRefusal) {
  // カード in UTF-8 takes three bytes a character. With room for less, nothing goes out
  // and nothing is used up; with room for one or more, whole characters go out converted,
  // never a Shift_JIS byte as it stands.
  const std::string katakana = "\x83\x4a\x81\x5b\x83\x68";
  const std::string expected = converted("UTF-8", katakana);
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (std::size_t room = 1; room <= expected.size(); ++room) {
    SCOPED_TRACE(room);
    std::string_view rest = katakana;
    std::string out;
    std::string piece(room, '\0');
    for (int pieces = 0; !rest.empty() && pieces < 10; ++pieces) {
      const std::size_t written = convert_some(cd, rest, piece.data(), room);
      if (written == 0) break;
      out.append(piece.data(), written);
    }
    if (room < 3) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(rest, katakana);
    } else {
      EXPECT_EQ(out, expected);
      EXPECT_EQ(rest, "");
    }
  }
  iconv_close(cd);
}

TEST(ConvertSome, ByteThatCannotBeConvertedGoesOutAsItStands) {
  // Nothing is lost and the text is used up: what iconv cannot convert goes out as it
  // stands, and what comes after it is converted.
  const struct {
    std::string text;
    std::string out;
  } cases[] = {
      // 80, which code page 932 leaves unassigned and iconv refuses, is no lead byte: it
      // goes out alone, and the digit after it is converted.
      {"1\x80"
       "2",
       "1\x80"
       "2"},
      // A lead byte whose trail byte never came cannot be converted.
      {"\x83\x4a"
       "1\x83",
       converted("UTF-8",
                 "\x83\x4a"
                 "1") +
           "\x83"},
  };
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    std::string_view rest = c.text;
    char out[16];
    const std::size_t written = convert_some(cd, rest, out, sizeof out);
    EXPECT_EQ(std::string(out, written), c.out);
    EXPECT_EQ(rest, "");
  }
  iconv_close(cd);
}

}  // namespace
}  // namespace faro
