// Where characters begin and end in Shift_JIS (code page 932) text.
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
std::size_t whole_characters(const char* text, std::size_t size);

/// Keeps text that arrives in pieces in whole characters: a lead byte that ends one piece
/// is held back until the trail byte that begins the next one comes.
class HeldLeadByte {
 public:
  /// Takes the first byte of `piece` to finish the character held back, and returns that
  /// whole character; returns nothing when no lead byte was held.
  std::string_view finish(std::string_view& piece);
  /// Holds back the lead byte that ends `piece`, if its trail byte has not come, and
  /// takes it off `piece`.
  void hold(std::string_view& piece);

 private:
  char character_[2] = {};
  bool held_ = false;
};

}  // namespace faro

#endif  // FARO_SHIFT_JIS_H_
