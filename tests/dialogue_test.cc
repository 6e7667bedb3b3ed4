// Unit tests of the whole dialogue on in-memory streams.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "deck.h"
#include "faro_texts.h"
#include "messages.h"
#include "test_support.h"
#include "wired_streams.h"

namespace faro {
namespace {

using testing::Break;
using testing::cycle;
using testing::fresh_deck;
using testing::from_cp932;
using testing::heading;
using testing::kBefore;
using testing::kBeforeBytes;
using testing::kCards;
using testing::kCardsBytes;
using testing::kHeadingWordBytes;
using testing::kNotANumber;
using testing::kOutOfRange;
using testing::kReadError;
using testing::kShuffles;
using testing::kShufflesBytes;
using testing::kTooManyCards;
using testing::kWriteError;
using testing::listing;
using testing::MemoryJob;
using testing::MemorySink;
using testing::MemorySource;

/// What one run of the dialogue left behind, with its text decoded to UTF-8.
struct Outcome {
  int status;
  std::string out;
  std::string err;
  /// What standard output held each time the dialogue waited for input.
  std::vector<std::string> shown;
  /// Standard output's bytes as written.
  std::string out_bytes;
  /// How many times the program was resumed after a stop.
  unsigned resumes;
};

/// Where the input comes from when the output goes to a console.
enum class Source {
  kElsewhere,   ///< a pipe or a file: nothing is echoed
  kTypedAfter,  ///< the console's keyboard, each line typed after the output before its read
  kTypedAhead,  ///< the console's keyboard, everything typed before the first output
};

struct Options {
  bool console = false;
  std::size_t out_capacity = std::string::npos;
  std::size_t err_capacity = std::string::npos;
  /// How the read after the last chunk of input ends.
  Read at_end = Read::kEnd;
  /// The read, from 0, that a break cuts short.
  std::size_t resume_at = std::string::npos;
  Source source = Source::kTypedAfter;
  /// Whether standard error goes to the console of the output, when that is a console.
  bool err_on_console = false;
  /// Whether the console hands over each key as it is typed.
  bool keys_as_typed = false;
  /// What cuts the read at `resume_at` short.
  Break breaks_with = Break::kResume;
  /// The write to standard output, from 0, while which the program is stopped and resumed.
  int resume_at_write = -1;
  /// Whether standard error goes into standard output's sink, as both do on one console or
  /// under 2>&1: `out` then holds both.
  bool one_sink = false;
  /// How many bytes of filler ('x') go to standard output ahead of the dialogue's own
  /// output: before the dialogue starts, or as the read numbered `filler_at_read` (from 0)
  /// begins, after the flush before that read.
  std::size_t filler = 0;
  std::size_t filler_at_read = std::string::npos;
};

/// Standard output's sink, at whose console the program is stopped and resumed while its
/// write number `resume_at` (from 0) is shown: `job` counts that resume.
class ResumedDuringWrite : public MemorySink {
 public:
  ResumedDuringWrite(std::size_t capacity, int resume_at, MemoryJob& job)
      : MemorySink(capacity), resume_at_(resume_at), job_(job) {}
  bool write(const char* data, std::size_t size) override {
    if (writes == resume_at_) job_.come(Break::kResume);
    return MemorySink::write(data, size);
  }

 private:
  int resume_at_;
  MemoryJob& job_;
};

/// Reads from `source`; as the read numbered `at` (from 0) begins, first writes `filler`
/// to `out`, once that is set.
class FilledAtRead : public ByteSource {
 public:
  FilledAtRead(ByteSource& source, std::size_t at, std::string filler)
      : source_(source), at_(at), filler_(std::move(filler)) {}
  Chunk read(char* buffer, std::size_t capacity) override {
    if (reads_++ == at_ && out != nullptr) out->write(filler_);
    return source_.read(buffer, capacity);
  }
  /// The stream that the filler is written to.
  TextOutput* out = nullptr;

 private:
  ByteSource& source_;
  const std::size_t at_;
  const std::string filler_;
  std::size_t reads_ = 0;
};

Outcome run(std::vector<std::string> input, Options options = {}) {
  MemoryJob job;
  ResumedDuringWrite out_sink(options.out_capacity, options.resume_at_write, job);
  MemorySink own_err_sink(options.err_capacity);
  MemorySink& err_sink = options.one_sink ? out_sink : own_err_sink;
  MemorySource typed(std::move(input), options.at_end);
  testing::BrokenSource broken(typed, options.resume_at, &job, options.breaks_with);
  const std::string filler(options.filler, 'x');
  FilledAtRead filled(broken, options.filler_at_read, filler);
  testing::WatchedSource source(filled, out_sink);
  testing::MemoryKeyboard keyboard(options.source == Source::kTypedAhead ? &typed : nullptr);
  keyboard.key_by_key = options.keys_as_typed;
  const bool typed_there = options.console && options.source != Source::kElsewhere;
  WiredStreams streams(source, out_sink, err_sink,
                       {.out_on_console = options.console,
                        .err_on_console = options.console && options.err_on_console,
                        .keyboard = typed_there ? &keyboard : nullptr,
                        .job = options.console ? &job : nullptr});
  filled.out = &streams.out();
  if (options.filler_at_read == std::string::npos) streams.out().write(filler);
  int status = -1;
  testing::within_deadline(
      "run_dialogue", [&] { status = run_dialogue(streams.in(), streams.out(), streams.err()); });
  std::vector<std::string> shown_at_reads;
  for (const std::string& text : source.shown) shown_at_reads.push_back(from_cp932(text));
  return {status,
          from_cp932(out_sink.bytes),
          from_cp932(own_err_sink.bytes),
          shown_at_reads,
          out_sink.bytes,
          job.resumes()};
}

const std::string kEight = "   1   2   3   4   5   6   7   8\r\n";
const std::string kEightOnce = "   1   5   2   6   3   7   4   8\r\n";

TEST(Dialogue, EightCardsOneShuffle) {
  const Outcome r = run({"8\n", "1\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kCards + kShuffles + kBefore + kEight + heading(1) + kEightOnce + kCards);
  EXPECT_EQ(r.err, "");
}

TEST(Dialogue, MessagesAreTheShiftJisBytes) {
  const Outcome r = run({"0 12\n"}, {.source = Source::kElsewhere});
  // The bytes come from Python's code page 932, not from faro's own table.
  std::string expected = kCardsBytes + kShufflesBytes + kBeforeBytes + "\r\n";
  for (int n = 1; n <= 12; ++n) expected += std::to_string(n) + kHeadingWordBytes + "\r\n\r\n";
  EXPECT_EQ(r.out_bytes, expected + kCardsBytes);
}

TEST(Dialogue, BothAnswersOnOneLine) {
  const Outcome r = run({"8 1\n"});
  EXPECT_EQ(r.out, cycle(8, 1) + kCards);
  // The shuffle count was already there: only the card count and the next cycle waited.
  ASSERT_EQ(r.shown.size(), 2U);
  EXPECT_EQ(r.shown[0], kCards);
}

TEST(Dialogue, EachPromptIsOutBeforeItsAnswerIsAwaited) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console);
    const Outcome r = run({"8\n", "1\n"}, {.console = console});
    ASSERT_EQ(r.shown.size(), 3U);
    EXPECT_EQ(r.shown[0], kCards);
    EXPECT_EQ(r.shown[1], kCards + kShuffles);
    EXPECT_EQ(r.shown[2], cycle(8, 1) + kCards);
  }
}

TEST(Dialogue, EveryCycleStartsFromAFreshDeck) {
  const Outcome r = run({"3 2\n", "8 1\n"});
  EXPECT_EQ(r.out, cycle(3, 2) + cycle(8, 1) + kCards);
}

TEST(Dialogue, EdgeCounts) {
  const struct {
    std::string input;
    std::string listings;
  } cases[] = {
      {"8 0\n", kBefore + kEight},
      {"8 -5\n", kBefore + kEight},
      {"0 2\n", kBefore + "\r\n" + heading(1) + "\r\n" + heading(2) + "\r\n"},
      {"-3 2\n", kBefore + "\r\n" + heading(1) + "\r\n" + heading(2) + "\r\n"},
      {"-4 1\n", kBefore + "\r\n" + heading(1) + "\r\n"},
      {"1 2\n", kBefore + "   1\r\n" + heading(1) + "   1\r\n" + heading(2) + "   1\r\n"},
      {"\n\n   \n 8\n\n\t1\n", kBefore + kEight + heading(1) + kEightOnce},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome r = run({c.input});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kCards + kShuffles + c.listings + kCards);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Dialogue, ThousandCardsIsTheLargestDeck) {
  const Outcome r = run({"1000 1\n"});
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(" 9991000\r\n" + heading(1) + "   1 501   2 502"), std::string::npos);
}

/// The output pieces of one cycle with `n` cards and `shuffles` shuffles, then the next
/// prompt, as the raw Shift_JIS bytes on the wire.
std::vector<std::string> cycle_pieces(int n, int shuffles) {
  const std::string heading_word(kShuffleHeadingWord);
  std::vector<std::string> pieces = {
      std::string(kCardCountPrompt), std::string(kShuffleCountPrompt),
      testing::with_crlf(kBeforeShuffleHeading), listing(fresh_deck(n))};
  std::vector<int> cards = fresh_deck(n);
  for (int number = 1; number <= shuffles; ++number) {
    cards = testing::out_shuffled(cards);
    pieces.push_back(std::to_string(number) + heading_word + "\r\n");
    pieces.push_back(listing(cards));
  }
  pieces.emplace_back(kCardCountPrompt);
  return pieces;
}

TEST(Dialogue, EveryPieceIsWholeWhenItEndsNearABlockEnd) {
  // Output that already fills the block up to a chosen point puts the end of each piece
  // (a prompt, a heading, a listing line) at each of the last bytes of a block in turn.
  // The first prompt follows filler written before the dialogue starts; every later piece
  // follows filler written as the answers are read, after the flush before that read.
  constexpr std::size_t kBlock = ByteSink::kPipeBlock;
  constexpr std::size_t kLastBytes = 16;
  for (const int n : {-3, -1, 0, 1, 7, 8, 999, 1000}) {
    const std::vector<std::string> pieces = cycle_pieces(n, 2);
    std::string expected;
    for (const std::string& piece : pieces) {
      const bool first = expected.empty();
      expected += piece;
      // Where the piece ends, counted from the filler.
      const std::size_t end = first ? expected.size() : expected.size() - pieces[0].size();
      for (std::size_t before_end = 0; before_end < kLastBytes; ++before_end) {
        SCOPED_TRACE("cards " + std::to_string(n) + ", piece ending at " +
                     std::to_string(expected.size()) + ", " + std::to_string(before_end) +
                     " bytes before a block end");
        const std::size_t filler = (2 * kBlock - before_end - end % kBlock) % kBlock;
        std::string whole = first ? std::string(filler, 'x') : pieces[0] + std::string(filler, 'x');
        for (std::size_t i = first ? 0 : 1; i < pieces.size(); ++i) whole += pieces[i];
        const Outcome r = run({std::to_string(n) + " 2\n"},
                              {.filler = filler, .filler_at_read = first ? std::string::npos : 0});
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.out_bytes, whole);
      }
    }
  }
}

TEST(Dialogue, RefusedAnswersAreReportedAndAskedAgain) {
  const struct {
    std::string input;
    std::string out;
    std::string err;
  } cases[] = {
      {"abc\n8 0\n", kCards + kCards + kShuffles, kNotANumber},
      {"\x82\x57\n8 0\n", kCards + kCards + kShuffles, kNotANumber},
      {"- 8\n8 0\n", kCards + kCards + kShuffles, kNotANumber},
      {"+\n8 0\n", kCards + kCards + kShuffles, kNotANumber},
      {"2147483648 7\n8 0\n", kCards + kCards + kShuffles, kOutOfRange},
      {"-99999999999\n8 0\n", kCards + kCards + kShuffles, kOutOfRange},
      {"1001 2\n8 0\n", kCards + kCards + kShuffles, kTooManyCards},
      {"2147483647\n8 0\n", kCards + kCards + kShuffles, kTooManyCards},
      // A refused shuffle count keeps the card count already read.
      {"8\nx\n0\n", kCards + kShuffles + kShuffles, kNotANumber},
      {"8 9999999999\n0\n", kCards + kShuffles + kShuffles, kOutOfRange},
      {"x\ny\n8\n\x81\x40\n0\n", kCards + kCards + kCards + kShuffles + kShuffles,
       kNotANumber + kNotANumber + kNotANumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome r = run({c.input});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out + kBefore + kEight + kCards);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Dialogue, ErrorFollowsTheOutputBeforeIt) {
  // The shuffle prompt is written without a wait for input before the "x" is refused, so
  // only the flush before the message puts it first.
  const Outcome r = run({"8 x\n"}, {.source = Source::kElsewhere, .one_sink = true});
  EXPECT_EQ(r.out, kCards + kShuffles + kNotANumber + kShuffles);
}

TEST(Dialogue, EndOfInputEndsTheProgramQuietly) {
  // Each input is served a chunk per read, as a console hands over typed lines. On a
  // console the line is closed at the end only if it is open: something was written after
  // the last line feed typed, or the last input did not end with one.
  const std::string kOneCycle = cycle(8, 1);
  const struct {
    std::vector<std::string> input;
    std::string out;
    bool line_open;
  } cases[] = {
      {{}, kCards, true},
      {{"  \n", "\n"}, kCards, false},
      {{"8\n"}, kCards + kShuffles, true},
      {{"8"}, kCards + kShuffles, true},
      {{"-"}, kCards, true},
      {{"8 +"}, kCards + kShuffles, true},
      {{"\x1a"
        "8 1\n"},
       kCards,
       false},
      {{"8\x1a"
        "1\n"},
       kCards + kShuffles,
       true},
      {{"8 1\n\x1a"}, kOneCycle + kCards, true},
      // Ctrl-Z then Enter, as a Windows console ends its input: Enter closed the line.
      {{"8 1\r\n", "\x1a\r\n"}, kOneCycle + kCards, false},
      {{"x\n"}, kCards + kCards, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    const Outcome redirected = run(c.input);
    EXPECT_EQ(redirected.status, 0);
    EXPECT_EQ(redirected.out, c.out);
    const Outcome console = run(c.input, {.console = true});
    EXPECT_EQ(console.status, 0);
    EXPECT_EQ(console.out, c.out + (c.line_open ? "\r\n" : ""));
  }
}

TEST(Dialogue, ConsoleLineIsClosedOnlyWhereNoEchoClosedIt) {
  // The output and its complaints on one console. A line typed after the output before it
  // is echoed after it, and its line feed leaves the cursor at the start of a line; input
  // typed ahead, or from a pipe, was echoed before the output or not at all. A line end
  // is added at the end, and before a complaint, exactly where the line is still open.
  const std::string kThree = cycle(3, 1) + kCards;
  const std::string kEightCycle = cycle(8, 1) + kCards;
  constexpr bool kOpen = true;
  constexpr bool kClosed = false;
  const struct {
    std::vector<std::string> input;
    Source source;
    std::string out;
    std::string err;
    bool open_at_complaint;
    bool open_at_end;
  } cases[] = {
      {{"\n"}, Source::kTypedAfter, kCards, "", kClosed, kClosed},
      {{"\n"}, Source::kTypedAhead, kCards, "", kClosed, kOpen},
      {{"\n"}, Source::kElsewhere, kCards, "", kClosed, kOpen},
      {{"   \n"}, Source::kTypedAfter, kCards, "", kClosed, kClosed},
      {{"   \n"}, Source::kTypedAhead, kCards, "", kClosed, kOpen},
      {{"abc\n"}, Source::kTypedAfter, kCards + kCards, kNotANumber, kClosed, kOpen},
      {{"abc\n"}, Source::kTypedAhead, kCards + kCards, kNotANumber, kOpen, kOpen},
      {{"abc\n"}, Source::kElsewhere, kCards + kCards, kNotANumber, kOpen, kOpen},
      {{"abc"}, Source::kTypedAfter, kCards + kCards, kNotANumber, kOpen, kOpen},
      {{"abc"}, Source::kTypedAhead, kCards + kCards, kNotANumber, kOpen, kOpen},
      {{"8 1\n"}, Source::kTypedAfter, kEightCycle, "", kClosed, kOpen},
      {{"8 1\n"}, Source::kTypedAhead, kEightCycle, "", kClosed, kOpen},
      {{"3 1\n", "\n"}, Source::kTypedAfter, kThree, "", kClosed, kClosed},
      {{"3 1\n", "\n"}, Source::kTypedAhead, kThree, "", kClosed, kOpen},
      {{"3 1\n", "\n"}, Source::kElsewhere, kThree, "", kClosed, kOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " source " +
                 std::to_string(static_cast<int>(c.source)));
    const Outcome r = run(c.input, {.console = true, .source = c.source, .err_on_console = true});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out + (c.open_at_end ? "\r\n" : ""));
    EXPECT_EQ(r.err, (c.open_at_complaint ? "\r\n" : "") + c.err);
    // Redirected, the output and the complaints keep exactly their bytes.
    const Outcome redirected = run(c.input, {.source = c.source, .err_on_console = true});
    EXPECT_EQ(redirected.out, c.out);
    EXPECT_EQ(redirected.err, c.err);
  }
}

TEST(Dialogue, StopAndResumeAsksTheQuestionAgain) {
  // After a stop and a resume the console's cursor is on a fresh line: the question that
  // stood on the open line is written again there, and that line is the one closed at the
  // end. Output to no console has nothing to show again.
  const std::string kEightAfterShuffles = kBefore + kEight + heading(1) + kEightOnce + kCards;
  const struct {
    std::vector<std::string> input;
    std::size_t resume_at;
    std::string console;
    std::string redirected;
  } cases[] = {
      {{"8 1\n"}, 0, kCards + cycle(8, 1) + kCards + "\r\n", cycle(8, 1) + kCards},
      {{"8\n", "1\n"},
       1,
       kCards + kShuffles + kShuffles + kEightAfterShuffles + "\r\n",
       kCards + kShuffles + kEightAfterShuffles},
      {{}, 0, kCards + kCards + "\r\n", kCards},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    const Outcome console = run(c.input, {.console = true, .resume_at = c.resume_at});
    EXPECT_EQ(console.status, 0);
    EXPECT_EQ(console.out, c.console);
    const Outcome redirected = run(c.input, {.resume_at = c.resume_at});
    EXPECT_EQ(redirected.status, 0);
    EXPECT_EQ(redirected.out, c.redirected);
  }
}

TEST(Dialogue, AnswerTypedBeforeAStopIsDropped) {
  // The console no longer shows what was typed before a stop, only the question asked
  // again: the answer is what is typed after the resume. Input from elsewhere, which the
  // console never showed, is kept whole.
  const std::string kDozen = "   1   2   3   4   5   6   7   8   9  10  11  12\r\n";
  const struct {
    std::vector<std::string> input;
    std::size_t resume_at;
    bool keys_as_typed;
    std::string console;
    std::string elsewhere;
  } cases[] = {
      // "12", Ctrl-Z, fg, "3 1": three cards.
      {{"1", "2", "3 1\n"},
       2,
       true,
       kCards + cycle(3, 1) + kCards + "\r\n",
       kCards + cycle(123, 1) + kCards},
      // A line ended by the end-of-file key without a line feed, then a stop.
      {{"12", "3 1\n"},
       1,
       false,
       kCards + cycle(3, 1) + kCards + "\r\n",
       kCards + cycle(123, 1) + kCards},
      // A sign alone, then a stop: the sign is dropped too.
      {{"-", "3 1\n"},
       1,
       true,
       kCards + cycle(3, 1) + kCards + "\r\n",
       kCards + kCards + kShuffles + kBefore + "\r\n" + heading(1) + "\r\n" + kCards},
      // A stop after a whole answer: it is kept, and only the question after its echo is
      // shown again; where nothing was echoed, the whole line is.
      {{"12 ", "0\n"},
       1,
       true,
       kCards + kShuffles + kShuffles + kBefore + kDozen + kCards + "\r\n",
       kCards + kShuffles + kCards + kShuffles + kBefore + kDozen + kCards},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    const Outcome console =
        run(c.input, {.console = true, .resume_at = c.resume_at, .keys_as_typed = c.keys_as_typed});
    EXPECT_EQ(console.status, 0);
    EXPECT_EQ(console.out, c.console);
    const Outcome elsewhere =
        run(c.input, {.console = true, .resume_at = c.resume_at, .source = Source::kElsewhere});
    EXPECT_EQ(elsewhere.out, c.elsewhere + "\r\n");
  }
}

TEST(Dialogue, StopWhileTheRestOfARefusedLineIsDiscarded) {
  // Keys handed over as typed: the refused "ab" waits for the rest of its line when a stop
  // comes. That line is gone from the console with it, and so is the refused answer: it is
  // not complained about, and the line typed at the question asked again on the fresh line
  // answers that question, which is not asked a third time.
  for (const Break what : {Break::kResume, Break::kFlush}) {
    SCOPED_TRACE(static_cast<int>(what));
    const Outcome r = run({"ab", "8 1\n"}, {.console = true,
                                            .resume_at = 1,
                                            .err_on_console = true,
                                            .keys_as_typed = true,
                                            .breaks_with = what});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              kCards + (what == Break::kFlush ? "\r\n" : "") + cycle(8, 1) + kCards + "\r\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Dialogue, OutputAfterAResumeGoesOnTheFreshLineOnce) {
  // Stopped and resumed while a listing is written: the rest of the output goes on the
  // shell's fresh line, and the next prompt, written after the resume, is shown once.
  const Outcome r = run({"8 2\n"}, {.console = true, .resume_at_write = 3});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.resumes, 1U);
  EXPECT_EQ(r.out, cycle(8, 2) + kCards + "\r\n");
}

TEST(Dialogue, QuestionThatCannotBeAskedAgainEndsTheRun) {
  // The console takes the first prompt and nothing more: the question asked again after a
  // resume cannot be written, and the wait ends there with the write complaint.
  const Outcome r = run(
      {"8 1\n"}, {.console = true, .out_capacity = faro::kCardCountPrompt.size(), .resume_at = 0});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kCards);
  EXPECT_EQ(r.err, kWriteError);
}

TEST(Dialogue, UnwritableOutputStopsAtOnce) {
  const struct {
    std::string input;
    std::size_t capacity;
    bool console;
  } cases[] = {
      {"8 1\n", 0, false},
      {"8 1\n", 0, true},
      {"1000 5\n", 100, false},
      {"52 2147483647\n", 1 << 20, false},
      {"52 2147483647\n", 1 << 20, true},
      {"0 2147483647\n", 1 << 20, false},
      {"8 2147483647\n", 100000, false},
      {"1000 2147483647\n", 1 << 20, false},
      {"998 2147483647\n", 1 << 20, false},
      {"x\n", 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome r = run({c.input}, {.console = c.console, .out_capacity = c.capacity});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.ends_with(kWriteError)) << r.err;
  }
}

TEST(Dialogue, UnreadableInputIsReported) {
  // An answer that a read error cuts short is not used, whether digits or a sign came.
  const struct {
    std::string input;
    std::string out;
  } cases[] = {
      {"8 1\n", cycle(8, 1) + kCards},
      {"8 12", kCards + kShuffles},
      {"8\n12", kCards + kShuffles},
      {"99999999999", kCards},
      {"-", kCards},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome r = run({c.input}, {.at_end = Read::kError});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, kReadError);
  }
}

TEST(Dialogue, ComplaintThatCannotBeWrittenFailsTheRun) {
  // As for lost output, a lost complaint makes the exit status 1; the dialogue goes on.
  const Outcome r = run({"abc\n8 0\n"}, {.err_capacity = 0});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kCards + kCards + kShuffles + kBefore + kEight + kCards);
  EXPECT_EQ(run({"8 0\n"}, {.err_capacity = 0}).status, 0);
}

TEST(Dialogue, ComplaintComesAfterTheRefusedAnswersLine) {
  // A console that hands over each key as it is typed: the refused answer's line ends in a
  // later read, and only then is the complaint written, at the start of a fresh line.
  const Outcome r =
      run({"ab", "c", "\n", "8 0\n"},
          {.console = true, .err_on_console = true, .keys_as_typed = true, .one_sink = true});
  EXPECT_EQ(r.status, 0);
  // The reads of "ab", "c" and the line end all come before the complaint.
  ASSERT_GE(r.shown.size(), 4U);
  EXPECT_EQ(r.shown[2], kCards);
  EXPECT_EQ(r.out.substr(0, kCards.size() + kNotANumber.size() + 1), kCards + kNotANumber + "\xe3");
}

}  // namespace
}  // namespace faro
