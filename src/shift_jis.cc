#include "shift_jis.h"

namespace faro {

std::size_t whole_characters(const char* text, std::size_t size) {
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

}  // namespace faro
