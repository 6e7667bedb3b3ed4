// Unit tests of the decimal counter of the headings.
#include "decimal_counter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace faro {
namespace {

/// `value` in decimal, as std::to_chars writes it.
std::string decimal(std::int64_t value) {
  char text[24];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

/// What `counter` writes into a line with room for the longest count.
std::string written(const DecimalCounter& counter) {
  char line[DecimalCounter::kMaxDigits];
  return {line, counter.write(line)};
}

TEST(DecimalCounter, CountsUpAsDecimalText) {
  // Each start, then the count after one step: every carry, up to the largest count.
  // The last start is where the largest run's counter ends, one past its last heading.
  const std::int32_t starts[] = {0, 1, 9, 10, 99, 100, 999999999, 2147483646, 2147483647};
  for (const std::int32_t start : starts) {
    SCOPED_TRACE(start);
    DecimalCounter counter(start);
    EXPECT_EQ(written(counter), decimal(start));
    counter.increment();
    EXPECT_EQ(written(counter), decimal(std::int64_t{start} + 1));
  }
}

TEST(DecimalCounter, EveryStepAgreesWithToChars) {
  DecimalCounter counter;
  for (std::int64_t value = 1; value <= 100000; ++value) {
    counter.increment();
    ASSERT_EQ(written(counter), decimal(value));
  }
}

}  // namespace
}  // namespace faro
