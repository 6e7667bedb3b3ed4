// Reading a count as "%d" does, in one pass over the text input.
#include "count_reader.h"

#include <optional>

namespace faro {

namespace {

/// Whether `byte` is white space that "%d" skips; only ASCII bytes are. A carriage return,
/// which "%d" skips too, never comes: text input drops it.
bool is_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f';
}

/// Whether `byte` is one of the ASCII digits 0 to 9.
bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

/// The number that read_count() reads, or no result when a stop and a resume came after
/// its first sign or digit had been taken, which then counts for nothing.
std::optional<ReadResult> read_count_once(TextInput& in) {
  while (is_space(in.peek())) in.next();
  const unsigned breaks = in.breaks();

  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.next();
  }
  // Whether a break came since the answer began: peek() waits, and so is where one comes.
  const auto cut = [&in, breaks] { return in.breaks() != breaks; };
  if (in.peek() == TextInput::kEnd) return ReadResult{ReadStatus::kEnd, 0};
  if (cut()) return std::nullopt;
  if (!is_digit(in.peek())) return ReadResult{ReadStatus::kNoNumber, 0};

  // Accumulate the magnitude in 64 bits. Once it passes 2^31, the largest magnitude any
  // 32-bit count can have, the number is out of range; the rest of its digits are still
  // consumed but no longer added, so no digit count can overflow the sum.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (;;) {
    const int byte = in.peek();
    if (cut()) return std::nullopt;
    if (!is_digit(byte)) break;
    if (!too_large) {
      magnitude = magnitude * 10 + (byte - '0');
      too_large = magnitude > kLimit;
    }
    in.next();
  }
  // Digits cut short by a read error may be only the start of the answer: not used.
  if (in.failed()) return ReadResult{ReadStatus::kEnd, 0};
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (too_large || value > INT32_MAX) return ReadResult{ReadStatus::kOutOfRange, 0};
  return ReadResult{ReadStatus::kNumber, static_cast<std::int32_t>(value)};
}

}  // namespace

ReadResult read_count(TextInput& in) {
  for (;;) {
    if (const std::optional<ReadResult> result = read_count_once(in)) return *result;
  }
}

void discard_line(TextInput& in) {
  const unsigned breaks = in.breaks();
  for (int byte = in.peek(); byte != TextInput::kEnd && in.breaks() == breaks; byte = in.peek()) {
    in.next();
    if (byte == '\n') return;
  }
}

}  // namespace faro
