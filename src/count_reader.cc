// Reading a count as "%d" does, in one pass over the text input.
#include "count_reader.h"

namespace faro {

namespace {

/// Whether `byte` is white space that "%d" skips; only ASCII bytes are.
bool is_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

/// Whether `byte` is one of the ASCII digits 0 to 9.
bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

ReadResult read_count(TextInput& in) {
  while (is_space(in.peek())) in.next();

  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.next();
  }
  if (in.peek() == TextInput::kEnd) return {ReadStatus::kEnd, 0};
  if (!is_digit(in.peek())) return {ReadStatus::kNoNumber, 0};

  // Accumulate the magnitude in 64 bits. Once it passes 2^31, the largest magnitude any
  // 32-bit count can have, the number is out of range; the rest of its digits are still
  // consumed but no longer added, so no digit count can overflow the sum.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (int byte = in.peek(); is_digit(byte); byte = in.peek()) {
    if (!too_large) {
      magnitude = magnitude * 10 + (byte - '0');
      too_large = magnitude > kLimit;
    }
    in.next();
  }
  // Digits cut short by a read error may be only the start of the answer: not used.
  if (in.failed()) return {ReadStatus::kEnd, 0};
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (too_large || value > INT32_MAX) return {ReadStatus::kOutOfRange, 0};
  return {ReadStatus::kNumber, static_cast<std::int32_t>(value)};
}

void discard_line(TextInput& in) {
  for (int byte = in.peek(); byte != TextInput::kEnd; byte = in.peek()) {
    in.next();
    if (byte == '\n') return;
  }
}

}  // namespace faro
