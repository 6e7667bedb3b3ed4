// Where Shift_JIS characters end, and holding back a character split between pieces.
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

std::string_view HeldLeadByte::finish(std::string_view& piece) {
  if (!held_ || piece.empty()) return {};
  held_ = false;
  character_[1] = piece.front();
  piece.remove_prefix(1);
  return {character_, sizeof character_};
}

void HeldLeadByte::hold(std::string_view& piece) {
  const std::size_t whole = whole_characters(piece.data(), piece.size());
  if (whole == piece.size()) return;
  character_[0] = piece.back();
  held_ = true;
  piece.remove_suffix(1);
}

}  // namespace faro
