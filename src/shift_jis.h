// Where characters begin and end in Shift_JIS (code page 932) text. Header only: the
// platform files, which call nothing above them, build on it.
#ifndef FARO_SHIFT_JIS_H_
#define FARO_SHIFT_JIS_H_

#include <cstddef>
#include <string_view>

namespace faro {

/// Whether `byte` starts a two-byte character: 81 to 9F and E0 to FC.
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

/// The length of the longest start of `text` that ends between two characters: all of it,
/// or all but a lead byte at its end whose trail byte has not come yet.
inline std::size_t whole_characters(const char* text, std::size_t size) {
  // A trail byte can look like a lead byte, so only a walk a character at a time tells
  // whether the last byte begins a character. A byte below 40 is never part of a two-byte
  // character, so a character starts right after the last such byte: the walk starts
  // there, which for a line that ends in CR LF is its very end.
  std::size_t at = size;
  while (at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0x40) --at;
  while (at < size) {
    const std::size_t length = is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + length > size) return at;
    at += length;
  }
  return at;
}

/// Keeps text that arrives in pieces in whole characters: a lead byte that ends one piece
/// is held back until the trail byte that begins the next one comes.
class HeldLeadByte {
 public:
  /// A piece's text in whole characters: `finished`, the character held back from the
  /// last piece finished with this one's first byte, and `rest`, the rest of this one.
  struct Whole {
    std::string_view finished;
    std::string_view rest;
  };

  /// Takes `piece`: returns the character held back, now finished, if one was, then the
  /// rest but a lead byte that ends it, which is held back in turn. `finished` stays valid
  /// until the next piece is taken.
  Whole take(std::string_view piece) {
    const std::string_view finished = finish(piece);
    hold(piece);
    return {finished, piece};
  }

 private:
  /// Takes the first byte of `piece` to finish the character held back, and returns that
  /// whole character; returns nothing when no lead byte was held.
  std::string_view finish(std::string_view& piece) {
    if (!held_ || piece.empty()) return {};
    held_ = false;
    finished_[0] = lead_byte_;
    finished_[1] = piece.front();
    piece.remove_prefix(1);
    return {finished_, sizeof finished_};
  }

  /// Holds back the lead byte that ends `piece`, if its trail byte has not come, and
  /// takes it off `piece`.
  void hold(std::string_view& piece) {
    if (whole_characters(piece.data(), piece.size()) == piece.size()) return;
    lead_byte_ = piece.back();
    held_ = true;
    piece.remove_suffix(1);
  }

  /// The character that the last piece finished.
  char finished_[2] = {};
  /// The lead byte held back, while held_ is true.
  char lead_byte_ = 0;
  bool held_ = false;
};

}  // namespace faro

#endif  // FARO_SHIFT_JIS_H_
