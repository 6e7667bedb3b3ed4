// A count kept as its decimal text, so that counting up never formats a number.
#ifndef FARO_DECIMAL_COUNTER_H_
#define FARO_DECIMAL_COUNTER_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace faro {

/// A count from 0 to 9999999999 and its decimal text, without leading zeros, that a step up
/// changes in place: a carry touches only the digits it passes.
class DecimalCounter {
 public:
  /// The most digits the text has.
  static constexpr std::size_t kMaxDigits = 10;

  /// Starts at `value`, which must not be negative.
  explicit DecimalCounter(std::int32_t value = 0);

  /// Counts up by one.
  void increment() {
    // Turn the trailing nines into zeros and raise the digit before them; when every digit
    // was a nine, the text becomes a 1 followed by one more zero.
    std::size_t at = size_;
    while (at > 0 && digits_[at - 1] == '9') digits_[--at] = '0';
    if (at > 0) {
      ++digits_[at - 1];
    } else {
      assert(size_ < kMaxDigits);
      digits_[0] = '1';
      digits_[size_++] = '0';
    }
  }

  /// Writes the text at `at`, which has room for kMaxDigits characters, and returns its
  /// end.
  char* write(char* at) const {
    std::memcpy(at, digits_.data(), size_);
    return at + size_;
  }

 private:
  std::array<char, kMaxDigits> digits_{};
  std::size_t size_ = 0;
};

}  // namespace faro

#endif  // FARO_DECIMAL_COUNTER_H_
