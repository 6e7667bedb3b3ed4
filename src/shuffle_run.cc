// Shuffles written one at a time until the deck's period is known, then in blocks.
#include "shuffle_run.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>

#include "decimal_counter.h"
#include "messages.h"
#include "shuffle_lines.h"

namespace faro {

namespace {

/// The first shuffle number from which each hundred's numbers all have as many digits.
constexpr std::int64_t kFirstBlockNumber = 100;

/// The bytes that each of a heading's two stores writes: the leading digits, and the last
/// two digits with the heading's word and line end, which the second store writes over
/// whatever the first wrote past the leading digits. A store of fixed size needs no call
/// and no loop: with the leading digits copied by their count, bench/run.py's decks "0 ×
/// 30000000" and "8 × 10000000" took 2.87 and 1.04 times cat's time to /dev/null instead
/// of 1.02 and 0.61, on an AMD EPYC of family 25, model 1 (Zen 3), under KVM.
constexpr std::size_t kStore = 8;
static_assert(2 + kShuffleHeadingWord.size() + TextOutput::kLineEnd.size() == kStore);
static_assert(DecimalCounter::kMaxDigits - 2 <= kStore);

/// The heading's end after the number's last two digits, for each of 00 to 99: those
/// digits, the word 回目 and the line end.
constexpr std::array<std::array<char, kStore>, 100> kHeadingEnds = [] {
  std::array<std::array<char, kStore>, 100> ends{};
  for (std::size_t i = 0; i < ends.size(); ++i) {
    ends[i][0] = static_cast<char>('0' + i / 10);
    ends[i][1] = static_cast<char>('0' + i % 10);
    kShuffleHeadingWord.copy(ends[i].data() + 2, kShuffleHeadingWord.size());
    TextOutput::kLineEnd.copy(ends[i].data() + 2 + kShuffleHeadingWord.size(),
                              TextOutput::kLineEnd.size());
  }
  return ends;
}();

/// The bytes of one shuffle's two lines with a heading of `digits` digits and `cards`
/// cards.
constexpr std::size_t lines_size(std::size_t digits, std::size_t cards) {
  return digits + kShuffleHeadingWord.size() + TextOutput::kLineEnd.size() + cards * sizeof(Card) +
         TextOutput::kLineEnd.size();
}

/// The most shuffles whose lines of `line_size` bytes a block holds: a hundred, or what
/// one room of the stream takes.
std::size_t block_shuffles(std::size_t line_size) {
  return std::min<std::size_t>(100, ByteSink::kPipeBlock / line_size);
}

/// The template's room for the largest period that the orders fit: a period is at most
/// kDeckCapacity shuffles (each card's place moves by doubling modulo the count, or the
/// count less one), so its lines, each with the longest heading, hold at most
/// kDeckCapacity headings and kPeriodCards cards, and one block more follows.
constexpr std::size_t kTemplateBytes = kDeckCapacity * lines_size(DecimalCounter::kMaxDigits, 0) +
                                       ShuffleRun::kPeriodCards * sizeof(Card) +
                                       ByteSink::kPipeBlock;

}  // namespace

ShuffleRun::ShuffleRun()
    : orders_(std::make_unique_for_overwrite<Card[]>(kPeriodCards)),
      template_(std::make_unique_for_overwrite<char[]>(kTemplateBytes)) {}

bool ShuffleRun::write(TextOutput& out, std::int32_t first, std::int32_t last) {
  // Shuffle one at a time, keeping each order, until the starting order comes back or the
  // orders no longer fit, and on to the first hundred whose numbers have as many digits.
  const std::span<const Card> start = cards_in_play(deck_);
  const std::size_t cards = start.size();
  std::copy(start.begin(), start.end(), orders_.get());
  period_ = 0;
  template_digits_ = 0;
  bool keeping = true;
  DecimalCounter number(first);
  std::int64_t at = first;
  for (; at <= last && (period_ == 0 || at < kFirstBlockNumber); ++at) {
    write_shuffle(out, number, deck_);
    if (out.failed()) return false;
    if (!keeping || period_ != 0) continue;
    const auto done = static_cast<std::size_t>(at - first + 1);
    const std::span<const Card> order = cards_in_play(deck_);
    if (std::equal(order.begin(), order.end(), orders_.get())) {
      period_ = done;
    } else if ((done + 1) * cards <= kPeriodCards) {
      std::copy(order.begin(), order.end(), orders_.get() + done * cards);
    } else {
      keeping = false;
    }
  }
  if (at > last) return true;

  // The rest, a hundred at a time, from a template of the headings' digit count.
  std::size_t phase = static_cast<std::size_t>(at - first + 1) % period_;
  DecimalCounter hundreds(static_cast<std::int32_t>(at / 100));
  while (at <= last) {
    char leading[DecimalCounter::kMaxDigits] = {};
    const auto digits = static_cast<std::size_t>(hundreds.write(leading) - leading) + 2;
    if (digits != template_digits_) build_template(digits);
    const std::int64_t end = std::min<std::int64_t>(last, at / 100 * 100 + 99);
    if (!write_hundred(out, leading, at, end, phase)) return false;
    at = end + 1;
    hundreds.increment();
  }
  const Card* const after_last = orders_.get() + (phase + period_ - 1) % period_ * cards;
  std::copy(after_last, after_last + cards, deck_.orders[deck_.current].begin());
  return true;
}

void ShuffleRun::build_template(std::size_t digits) {
  // Lines for a block after each order of the period: from the period's last order, one
  // block reaches block_shuffles_ - 1 lines past it.
  const std::size_t cards = static_cast<std::size_t>(deck_.card_count);
  line_size_ = lines_size(digits, cards);
  block_shuffles_ = block_shuffles(line_size_);
  assert((period_ + block_shuffles_ - 1) * line_size_ <= kTemplateBytes);
  const std::size_t heading = digits + kShuffleHeadingWord.size() + TextOutput::kLineEnd.size();
  for (std::size_t i = 0; i < period_ + block_shuffles_ - 1; ++i) {
    char* const listing = template_.get() + i * line_size_ + heading;
    const Card* const order = orders_.get() + i % period_ * cards;
    std::memcpy(listing, order, listing_size(deck_.card_count));
    TextOutput::kLineEnd.copy(listing + listing_size(deck_.card_count),
                              TextOutput::kLineEnd.size());
  }
  template_digits_ = digits;
}

bool ShuffleRun::write_hundred(TextOutput& out, const char* leading, std::int64_t first,
                               std::int64_t last, std::size_t& phase) {
  // Copy a stretch of the template, then write each heading's digits in with two stores
  // of fixed size: the leading digits, then the last two with the rest of the heading.
  const std::size_t digits = template_digits_;
  auto tail = static_cast<std::size_t>(first % 100);
  auto left = static_cast<std::size_t>(last - first + 1);
  while (left > 0) {
    // As many as the stream's buffer still takes, so that it goes out nearly full.
    const std::size_t fit = out.room() / line_size_;
    const std::size_t count = std::min({left, block_shuffles_, fit > 0 ? fit : block_shuffles_});
    const std::size_t size = count * line_size_;
    char* const block = out.begin_line(size - TextOutput::kLineEnd.size());
    std::memcpy(block, template_.get() + phase * line_size_, size);
    for (char* line = block; line != block + size; line += line_size_, ++tail) {
      std::memcpy(line, leading, kStore);
      std::memcpy(line + digits - 2, kHeadingEnds[tail].data(), kStore);
    }
    out.end_line(block + size - TextOutput::kLineEnd.size());
    if (out.failed()) return false;
    phase = (phase + count) % period_;
    left -= count;
  }
  return true;
}

}  // namespace faro
