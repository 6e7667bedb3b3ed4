// The console dialogue's cycle: the questions, the refusals, the listings and the end.
#include "dialogue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "count_reader.h"
#include "deck.h"
#include "messages.h"
#include "shuffle_run.h"

namespace faro {

namespace {

/// Whether a question's prompt is still to be written, or stands on the console already.
enum class Prompt {
  kToWrite,  ///< to be written before the answer is read
  kShown,    ///< asked again already, on the console's fresh line, after a break
};

/// One run of the dialogue over its streams and the deck that every cycle reuses.
class Dialogue {
 public:
  Dialogue(TextInput& in, TextOutput& out, TextOutput& err, ShuffleRun& shuffles)
      : in_(in), out_(out), err_(err), shuffles_(shuffles) {}

  /// Runs cycle after cycle until the input ends or a stream fails; returns the exit status.
  int run();

 private:
  /// Writes `prompt`, unless it is shown already, and reads answers until one is a number
  /// in the 32-bit signed range; the rest of a refused answer's line is discarded, the
  /// answer reported, and the prompt comes again. Returns no count if the input ends or
  /// the output fails first.
  std::optional<std::int32_t> ask(std::string_view prompt, Prompt state = Prompt::kToWrite);
  /// Asks for the card count until an answer of at most kDeckCapacity arrives.
  std::optional<std::int32_t> ask_card_count();
  /// Lists the starting order of `card_count` cards, then performs `shuffle_count`
  /// out-shuffles, each under its heading with its listing. Returns false as soon as the
  /// output fails.
  bool list_shuffles(std::int32_t card_count, std::int32_t shuffle_count);
  /// Reports a refused answer, unless the output has failed, and discards the rest of its
  /// line; on a console that hands over each key as it is typed, discards the line first.
  /// Returns how the question stands: to be asked again, or asked again already where the
  /// console threw the line away while the rest of it was awaited, taking the refused
  /// answer with it, which is then not reported.
  Prompt refuse(std::string_view message);
  /// Writes `message` to the error stream, after all output written so far.
  void report(std::string_view message);
  /// Ends the dialogue, whether the input ended or a stream failed: closes the line on a
  /// console if it is open, writes out what is left, reports a stream that failed, and
  /// returns the exit status: 1 if a stream failed, a complaint among them, else 0.
  int finish();

  TextInput& in_;
  TextOutput& out_;
  TextOutput& err_;
  ShuffleRun& shuffles_;
};

int Dialogue::run() {
  for (;;) {
    const std::optional<std::int32_t> card_count = ask_card_count();
    if (!card_count) return finish();
    const std::optional<std::int32_t> shuffle_count = ask(kShuffleCountPrompt);
    if (!shuffle_count) return finish();
    if (!list_shuffles(*card_count, *shuffle_count)) return finish();
  }
}

std::optional<std::int32_t> Dialogue::ask(std::string_view prompt, Prompt state) {
  for (;;) {
    if (state == Prompt::kToWrite) out_.write(prompt);
    const ReadResult answer = read_count(in_);
    if (out_.failed()) return std::nullopt;
    switch (answer.status) {  // GCOVR_EXCL_BR_LINE: gcc adds a branch for values out of range
      case ReadStatus::kEnd:
        return std::nullopt;
      case ReadStatus::kNumber:
        return answer.value;
      case ReadStatus::kNoNumber:
        state = refuse(kNotANumberError);
        break;
      case ReadStatus::kOutOfRange:
        state = refuse(kOutOfRangeError);
        break;
    }
  }
}

std::optional<std::int32_t> Dialogue::ask_card_count() {
  Prompt state = Prompt::kToWrite;
  for (;;) {
    const std::optional<std::int32_t> count = ask(kCardCountPrompt, state);
    if (!count || *count <= kDeckCapacity) return count;
    state = refuse(kTooManyCardsError);
  }
}

bool Dialogue::list_shuffles(std::int32_t card_count, std::int32_t shuffle_count) {
  out_.write(kBeforeShuffleHeading);
  char* const line = out_.begin_line(listing_size(card_count));
  out_.end_line(reset_deck(shuffles_.deck(), card_count, line));
  return shuffles_.write(out_, 1, shuffle_count);
}

Prompt Dialogue::refuse(std::string_view message) {
  // A console that hands over each key as it is typed has the rest of the answer still to
  // come: the complaint waits until the line has ended, so that the line end typed after
  // the answer is echoed before the complaint, not after it on a line of its own. Whole
  // lines, from a console or elsewhere, are complained about at once.
  const bool line_first = in_.keys_as_typed();
  if (line_first) {
    const unsigned breaks = in_.breaks();
    discard_line(in_);
    if (in_.breaks() != breaks) return Prompt::kShown;
  }
  // Output that fails before the complaint is out, while the line was read or as the
  // output before the complaint is handed on, is reported instead, and alone.
  if (out_.flush()) report(message);
  if (!line_first) discard_line(in_);
  return Prompt::kToWrite;
}

void Dialogue::report(std::string_view message) {
  // A complaint starts a line of its own, after all the output written so far.
  err_.start_line();
  err_.write(message);
  err_.flush();
}

int Dialogue::finish() {
  // On a console, leave the cursor at the start of a line, as it was before faro ran,
  // through whichever stream is shown there: a file gets no line end.
  out_.start_line();
  err_.start_line();
  if (!out_.flush()) {
    report(kWriteError);
    return 1;
  }
  if (in_.failed()) {
    report(kReadError);
    return 1;
  }
  // A complaint that could not be written is a failure too, as a lost write is.
  return err_.failed() ? 1 : 0;
}

}  // namespace

int run_dialogue(TextInput& in, TextOutput& out, TextOutput& err) {
  // The deck and its run's storage are allocated once, off the stack, and reused by every
  // cycle.
  const auto shuffles = std::make_unique<ShuffleRun>();
  return Dialogue(in, out, err, *shuffles).run();
}

}  // namespace faro
