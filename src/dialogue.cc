#include "dialogue.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>

#include "count_reader.h"
#include "deck.h"
#include "messages.h"

namespace faro {

namespace {

/// The largest count that any answer may give.
constexpr std::int32_t kAnyCount = INT32_MAX;
/// Characters of the longest 32-bit number in decimal, "-2147483648".
constexpr std::size_t kMaxNumberWidth = 11;

/// One run of the dialogue with its counters and the deck, which live as long as it does.
class Dialogue {
 public:
  Dialogue(TextInput& in, TextOutput& out, TextOutput& err, Deck& deck)
      : in_(in), out_(out), err_(err), deck_(deck) {}

  /// Runs cycle after cycle until the input ends or a stream fails; returns the exit status.
  int run();

 private:
  /// Writes `prompt` and reads a count into `count` until an answer of at most `largest`
  /// arrives; a refused answer is reported with the rest of its line discarded, and the
  /// prompt comes again. Returns false, with `count` untouched, if the input ends or the
  /// output fails first.
  bool ask(std::string_view prompt, std::int32_t largest, std::string_view too_large,
           std::int32_t& count);
  /// Writes the heading of shuffle `number`: the number in decimal, then "回目".
  void write_shuffle_heading(std::int32_t number);
  /// Writes `message` to the error stream, after all output written so far.
  void report(std::string_view message);
  /// Ends the dialogue and returns the exit status for the way it ended.
  int stop();

  TextInput& in_;
  TextOutput& out_;
  TextOutput& err_;
  Deck& deck_;
  std::int32_t card_count_ = 0;
  std::int32_t shuffle_count_ = 0;
  std::int32_t shuffle_number_ = 0;
};

int Dialogue::run() {
  for (;;) {
    if (!ask(kCardCountPrompt, kDeckCapacity, kTooManyCardsError, card_count_)) return stop();
    if (!ask(kShuffleCountPrompt, kAnyCount, {}, shuffle_count_)) return stop();

    out_.write(kBeforeShuffleHeading);
    reset_deck(deck_, card_count_, out_);

    // Count up to the shuffle count without ever stepping past it, so that even the
    // largest count ends after exactly that many shuffles.
    if (shuffle_count_ > 0) {
      shuffle_number_ = 0;
      do {
        ++shuffle_number_;
        write_shuffle_heading(shuffle_number_);
        out_shuffle(deck_, out_);
        if (out_.failed()) return stop();
      } while (shuffle_number_ < shuffle_count_);
    }
  }
}

bool Dialogue::ask(std::string_view prompt, std::int32_t largest, std::string_view too_large,
                   std::int32_t& count) {
  for (;;) {
    out_.write(prompt);
    const ReadResult answer = read_count(in_);
    if (out_.failed()) return false;
    switch (answer.status) {
      case ReadStatus::kEnd:
        return false;
      case ReadStatus::kNumber:
        if (answer.value <= largest) {
          count = answer.value;
          return true;
        }
        report(too_large);
        break;
      case ReadStatus::kNoNumber:
        report(kNotANumberError);
        break;
      case ReadStatus::kOutOfRange:
        report(kOutOfRangeError);
        break;
    }
    discard_line(in_);
  }
}

void Dialogue::write_shuffle_heading(std::int32_t number) {
  char* const start = out_.begin_line(kMaxNumberWidth + kShuffleHeadingWord.size());
  char* const end = std::to_chars(start, start + kMaxNumberWidth, number).ptr;
  out_.end_line(std::copy(kShuffleHeadingWord.begin(), kShuffleHeadingWord.end(), end));
}

void Dialogue::report(std::string_view message) {
  out_.flush();
  err_.write(message);
  err_.flush();
}

int Dialogue::stop() {
  // On a console no answer ever came, so close the prompt's line.
  if (out_.interactive()) out_.write("\n");
  if (!out_.flush()) {
    report(kWriteError);
    return 1;
  }
  if (in_.failed()) {
    report(kReadError);
    return 1;
  }
  return 0;
}

}  // namespace

int run_dialogue(TextInput& in, TextOutput& out, TextOutput& err) {
  // The deck is allocated once, off the stack, and reused by every cycle.
  const auto deck = std::make_unique<Deck>();
  return Dialogue(in, out, err, *deck).run();
}

}  // namespace faro
