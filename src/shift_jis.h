// Where characters begin and end in Shift_JIS (code page 932) text.
#ifndef FARO_SHIFT_JIS_H_
#define FARO_SHIFT_JIS_H_

#include <cstddef>

namespace faro {

/// Whether `byte` starts a two-byte character: 81 to 9F and E0 to FC.
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

/// The length of the longest start of `text` that ends between two characters: all of it,
/// or all but a lead byte at its end whose trail byte has not come yet.
std::size_t whole_characters(const char* text, std::size_t size);

}  // namespace faro

#endif  // FARO_SHIFT_JIS_H_
