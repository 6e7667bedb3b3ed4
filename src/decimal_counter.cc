// Starting a decimal counter at a given count.
#include "decimal_counter.h"

#include <cassert>
#include <charconv>

namespace faro {

DecimalCounter::DecimalCounter(std::int32_t value) {
  assert(value >= 0);
  size_ = static_cast<std::size_t>(
      std::to_chars(digits_.data(), digits_.data() + kMaxDigits, value).ptr - digits_.data());
}

}  // namespace faro
