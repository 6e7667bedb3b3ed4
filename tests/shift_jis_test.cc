// Unit tests of Shift_JIS character boundaries.
#include "shift_jis.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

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

/// Takes `piece` into `held` and adds what comes out to `out`, checking that each part of
/// it ends between two characters.
void take_into(HeldLeadByte& held, std::string_view piece, std::string& out) {
  const HeldLeadByte::Whole whole = held.take(piece);
  for (const std::string_view part : {whole.finished, whole.rest}) {
    EXPECT_EQ(whole_characters(part.data(), part.size()), part.size());
    out += part;
  }
}

TEST(HeldLeadByte, TextCutAnywhereGoesOnInWholeCharacters) {
  // カード回 and "1", cut into two pieces at every byte: what goes on is every byte in
  // order, in pieces that each end between two characters.
  const std::string text =
      "\x83\x4a\x81\x5b\x83\x68\x89\xf1"
      "1";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    HeldLeadByte held;
    std::string out;
    for (std::string_view piece :
         {std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)}) {
      take_into(held, piece, out);
    }
    EXPECT_EQ(out, text);
  }
}

TEST(HeldLeadByte, HeldCharacterComesApartFromTheRest) {
  // カ cut after its lead byte, then "1": nothing comes of the lead byte; then カ, whole,
  // and "1" after it, apart, so that a sink that refuses カ is never handed "1".
  HeldLeadByte held;
  const HeldLeadByte::Whole first = held.take("\x83");
  EXPECT_EQ(first.finished, "");
  EXPECT_EQ(first.rest, "");
  const HeldLeadByte::Whole second = held.take(
      "\x4a"
      "1");
  EXPECT_EQ(second.finished, "\x83\x4a");
  EXPECT_EQ(second.rest, "1");
}

TEST(HeldLeadByte, TextCutIntoManyPiecesGoesOnInWholeCharacters) {
  // The same text cut into three pieces at every pair of places, empty pieces among them,
  // and into pieces of one byte each: a held lead byte waits through an empty piece, and a
  // piece of a lone trail byte finishes it.
  const std::string text =
      "\x83\x4a\x81\x5b\x83\x68\x89\xf1"
      "1";
  const std::string_view all = text;
  std::vector<std::vector<std::string_view>> cuts;
  for (std::size_t first = 0; first <= text.size(); ++first) {
    for (std::size_t second = first; second <= text.size(); ++second) {
      cuts.push_back({all.substr(0, first), all.substr(first, second - first), all.substr(second)});
    }
  }
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < text.size(); ++at) bytes.push_back(all.substr(at, 1));
  cuts.push_back(bytes);
  for (const auto& pieces : cuts) {
    SCOPED_TRACE(::testing::PrintToString(pieces));
    HeldLeadByte held;
    std::string out;
    for (const std::string_view piece : pieces) {
      take_into(held, piece, out);
    }
    EXPECT_EQ(out, text);
  }
}

/// How many characters the system's code page 932 decodes `bytes` into, or nothing if it
/// cannot decode all of them: iconv's, or on Windows its own.
std::optional<std::size_t> characters_in_cp932(std::string_view bytes) {
#ifdef _WIN32
  wchar_t wide[8];
  const int units = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), wide, 8);
  if (units <= 0) return std::nullopt;
  return static_cast<std::size_t>(units);
#else
  const std::optional<std::string> wide = testing::iconv_converted(bytes, "UTF-32LE");
  if (!wide) return std::nullopt;
  return wide->size() / 4;
#endif
}

TEST(ShiftJis, LeadBytesAreThoseOfCodePage932) {
  // A byte that, with some trail byte, decodes as one character starts two-byte
  // characters; a byte that decodes as a character by itself does not. The bytes that
  // are neither are the code page's lead bytes of rows it leaves empty. The bytes that
  // the code page does not use at all are no lead bytes: iconv decodes none of them, and
  // Windows some as characters of their own.
  const std::set<int> empty_rows = {0x85, 0x86, 0xeb, 0xec, 0xef};
  const std::set<int> unused = {0x80, 0xa0, 0xfd, 0xfe, 0xff};
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char first = static_cast<char>(byte);
    bool starts_pair = false;
    for (int trail = 0x40; trail <= 0xfc && !starts_pair; ++trail) {
      const char pair[] = {first, static_cast<char>(trail)};
      starts_pair = characters_in_cp932(std::string_view(pair, 2)) == 1;
    }
    const bool single = characters_in_cp932(std::string_view(&first, 1)) == 1;
    const bool lead = is_lead_byte(static_cast<unsigned char>(byte));
    EXPECT_FALSE(starts_pair && single);
    if (unused.contains(byte)) {
      EXPECT_FALSE(starts_pair);
      EXPECT_FALSE(lead);
#ifndef _WIN32
      EXPECT_FALSE(single);
#endif
      continue;
    }
    EXPECT_EQ(empty_rows.contains(byte), !starts_pair && !single);
    EXPECT_EQ(lead, starts_pair || empty_rows.contains(byte));
  }
}

}  // namespace
}  // namespace faro
