// Feeds arbitrary bytes to the whole dialogue as its standard input, on a console stopped
// and resumed now and then, and checks what must always hold of its output: it is made
// only of the prompts, the headings and listing lines in the order of the dialogue; every listing
// after a shuffle is the perfect out-shuffle of the one before (so a permutation of 1 ... n); every
// line ends in CR LF; and standard error holds nothing but the program's own complaints.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "messages.h"
#include "test_support.h"
#include "text_stream.h"
#include "wired_streams.h"

namespace {

/// Output beyond this many bytes is refused, so a huge shuffle count ends the run. It is
/// a little more than one output block, so that a run into a pipe also loses a block.
constexpr std::size_t kOutputLimit = faro::ByteSink::kPipeBlock + faro::ByteSink::kPipeBlock / 4;

[[noreturn]] void fail(const char* what, std::size_t at) {
  static_cast<void>(std::fprintf(stderr, "invariant broken at output byte %zu: %s\n", at, what));
  std::abort();
}

/// The input as a console hands it over: a line per read.
std::vector<std::string> typed_lines(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::size_t size = end == std::string_view::npos ? input.size() : end + 1;
    lines.emplace_back(input.substr(0, size));
    input.remove_prefix(size);
  }
  return lines;
}

/// Walks the output in the order the dialogue writes it.
class OutputChecker {
 public:
  /// `resumed` says whether the run was stopped and resumed: a question may then come
  /// again with the one before it that still stood on its line.
  OutputChecker(std::string_view out, bool truncated, bool resumed)
      : out_(out), truncated_(truncated), resumed_(resumed) {}

  void check() {
    const std::string cards = faro::testing::with_crlf(faro::kCardCountPrompt);
    const std::string shuffles = faro::testing::with_crlf(faro::kShuffleCountPrompt);
    const std::string before = faro::testing::with_crlf(faro::kBeforeShuffleHeading);
    for (;;) {
      if (!take(cards)) return finish();
      // The card count is asked until one is taken, then the shuffle count; after a resume
      // the questions that stood on the open line come again, card counts among them.
      bool shuffles_asked = false;
      for (bool more = true; more;) {
        if (take(shuffles)) {
          shuffles_asked = true;
        } else {
          more = (!shuffles_asked || resumed_) && take(cards);
        }
      }
      if (!shuffles_asked || !take(before)) return finish();
      std::vector<int> deck;
      if (!take_listing(deck)) return finish();
      for (std::size_t i = 0; i < deck.size(); ++i) {
        if (deck[i] != static_cast<int>(i + 1)) fail("starting order is not 1 ... n", pos_);
      }
      for (std::int64_t number = 1; take_heading(number); ++number) {
        std::vector<int> next;
        if (!take_listing(next)) return finish();
        if (next != faro::testing::out_shuffled(deck))
          fail("listing is not the out-shuffle of the last", pos_);
        deck = std::move(next);
      }
    }
  }

 private:
  std::string_view rest() const { return out_.substr(pos_); }

  bool take(std::string_view token) {
    if (!rest().starts_with(token)) return false;
    pos_ += token.size();
    return true;
  }

  /// Takes "N回目" and its line end, if that is what comes next.
  bool take_heading(std::int64_t number) {
    std::string heading = std::to_string(number);
    heading += faro::kShuffleHeadingWord;
    heading += "\r\n";
    return take(heading);
  }

  /// Takes one listing line: four-character fields of cards 1 to 1000, then CR LF.
  bool take_listing(std::vector<int>& cards) {
    const std::size_t end = out_.find("\r\n", pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view line = out_.substr(pos_, end - pos_);
    if (line.size() % 4 != 0 || line.size() > 4000) fail("listing line of a bad length", pos_);
    for (std::size_t at = 0; at < line.size(); at += 4) {
      int card = 0;
      bool digits = false;
      for (const char c : line.substr(at, 4)) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') fail("listing field is not a right-aligned number", pos_ + at);
        digits = true;
        card = card * 10 + (c - '0');
      }
      if (!digits || card < 1 || card > 1000) fail("card out of range", pos_ + at);
      // The field must be exactly what "%4d" makes of the card: no zero padding.
      char field[8];
      static_cast<void>(std::snprintf(field, sizeof field, "%4d", card));
      if (line.substr(at, 4) != field) fail("listing field is not \"%4d\"", pos_ + at);
      cards.push_back(card);
    }
    pos_ = end + 2;
    return true;
  }

  /// Whatever follows the last whole piece: the end, a closed prompt line on a console, or
  /// where the output limit cut it, the start of a piece.
  void finish() {
    std::string_view tail = rest();
    if (tail == "\r\n" || tail.empty()) return;
    if (!truncated_) fail("output does not follow the dialogue", pos_);
    if (tail.size() > faro::ByteSink::kPipeBlock) fail("a whole block went astray", pos_);
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (tail[i] == '\n' && (i == 0 || tail[i - 1] != '\r')) fail("bare line feed", pos_ + i);
    }
  }

  std::string_view out_;
  bool truncated_;
  bool resumed_;
  std::size_t pos_ = 0;
};

/// Standard error holds only whole complaints, each as the program writes it, and on the
/// console a line end before one that would otherwise follow text on its line, and at the
/// end one that closes the console's last line when standard output is elsewhere.
void check_errors(std::string_view err, bool console) {
  const std::string known[] = {faro::testing::with_crlf(faro::kNotANumberError),
                               faro::testing::with_crlf(faro::kOutOfRangeError),
                               faro::testing::with_crlf(faro::kTooManyCardsError),
                               faro::testing::with_crlf(faro::kWriteError)};
  while (!err.empty()) {
    if (console && err.starts_with("\r\n")) err.remove_prefix(2);
    if (err.empty()) break;
    bool matched = false;
    for (const std::string& message : known) {
      if (err.starts_with(message)) {
        err.remove_prefix(message.size());
        matched = true;
        break;
      }
    }
    if (!matched) fail("unknown text on standard error", 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input's bytes draw the arrangement, each of its choices from bits of their own:
  // standard output on the console or into a pipe, standard error on the console or
  // elsewhere, and the input typed at the console or coming from elsewhere.
  std::uint32_t draw = 0;
  for (const char byte : input) draw = draw * 31 + static_cast<unsigned char>(byte);
  const bool out_on_console = (draw & 1U) != 0;
  const bool err_on_console = (draw >> 1 & 1U) != 0;
  const bool console = out_on_console || err_on_console;
  const bool typed = console && (draw >> 2 & 1U) == 0;
  faro::testing::MemorySink out_sink(kOutputLimit);
  // Standard error takes all it is given: the complaints are bounded by the input, and the
  // write error must always find room after them.
  faro::testing::MemorySink err_sink;
  faro::testing::MemorySource lines(typed_lines(input));
  // On a console, some inputs are stopped and resumed in the wait before one of their
  // first reads, and some are handed over as typed.
  faro::testing::MemoryJob job;
  faro::testing::BrokenSource source(lines, console ? (draw >> 3 & 7U) : std::string::npos, &job);
  faro::testing::MemoryKeyboard keyboard;
  keyboard.key_by_key = console && (draw >> 6 & 1U) != 0;
  faro::WiredStreams streams(source, out_sink, err_sink,
                             {.out_on_console = out_on_console,
                              .err_on_console = err_on_console,
                              .keyboard = typed ? &keyboard : nullptr,
                              .job = console ? &job : nullptr});

  const int status = faro::run_dialogue(streams.in(), streams.out(), streams.err());
  if (status != 0 && status != 1) fail("exit status is neither 0 nor 1", 0);
  const bool truncated = status == 1;
  if (truncated != err_sink.bytes.ends_with(faro::testing::with_crlf(faro::kWriteError))) {
    fail("exit status 1 without the write error, or the reverse", 0);
  }
  OutputChecker(out_sink.bytes, truncated, job.resumes() > 0).check();
  check_errors(err_sink.bytes, err_on_console);
  return 0;
}
