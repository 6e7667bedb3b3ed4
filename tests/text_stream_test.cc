// Unit tests of the text streams.
#include "text_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console_line.h"
#include "messages.h"
#include "test_support.h"

namespace faro {
namespace {

using testing::MemorySink;
using testing::MemorySource;
using testing::with_crlf;

TEST(TextOutput, LineFeedGoesOutAsCrLf) {
  MemorySink sink;
  TextOutput out(sink, Buffering::kBlocks);
  out.write("a\nb\n\nc");
  out.write("\n");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, "a\r\nb\r\n\r\nc\r\n");
}

TEST(TextOutput, LineFilledInPlaceEndsInCrLf) {
  MemorySink sink;
  TextOutput out(sink, Buffering::kBlocks);
  out.write("x");
  // A line that no longer fits in the buffer starts a new block.
  const std::size_t size = ByteSink::kPipeBlock - 2;
  char* at = out.begin_line(size);
  std::memset(at, '7', size);
  out.end_line(at + size);
  EXPECT_EQ(sink.bytes, "x");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, "x" + std::string(size, '7') + "\r\n");
}

TEST(TextOutput, RoomIsWhatALineTakesWithoutAWrite) {
  // Of a block, 7 bytes are taken: a line of the room left goes in unwritten,
  // and one byte more sends the 7 on first.
  constexpr std::size_t kBlock = ByteSink::kPipeBlock;
  MemorySink sink;
  TextOutput out(sink, Buffering::kBlocks);
  out.write("abc\nde");
  EXPECT_EQ(out.room(), kBlock - 7);
  char* at = out.begin_line(out.room() - 2);
  EXPECT_EQ(sink.writes, 0);
  std::memset(at, 'y', kBlock - 9);
  out.end_line(at + kBlock - 9);
  EXPECT_EQ(out.room(), 0U);
  EXPECT_EQ(sink.writes, 0);
  out.write("z");
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(out.room(), kBlock - 1);
  out.begin_line(out.room() - 1);
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.bytes, "abc\r\nde" + std::string(kBlock - 9, 'y') + "\r\nz");
}

TEST(TextOutput, TextWithLineFeedsIsWholeAtEveryOffsetFromTheBlockEnd) {
  // Each text is written when the block has `room` bytes left, from none to more than
  // twice its size: whether it fits or fills the block, and whether a line feed or its
  // CR LF meets the block's end, it goes out whole, each "\n" as CR LF.
  const std::string_view texts[] = {"\n",
                                    "\n\n\n",
                                    "a\nb",
                                    "12345678\n",
                                    kBeforeShuffleHeading,
                                    kNotANumberError,
                                    kOutOfRangeError,
                                    kTooManyCardsError,
                                    kWriteError,
                                    kReadError,
                                    kCardCountPrompt,
                                    kShuffleCountPrompt};
  for (const std::string_view text : texts) {
    for (std::size_t room = 0; room <= 2 * text.size() + 2; ++room) {
      SCOPED_TRACE(::testing::PrintToString(std::string(text)) + " with room " +
                   std::to_string(room));
      // A sink that refuses more than a few blocks keeps a stream that writes without end
      // from filling the memory before the deadline.
      MemorySink sink(4 * ByteSink::kPipeBlock);
      TextOutput out(sink, Buffering::kBlocks);
      const std::string filler(ByteSink::kPipeBlock - room, 'x');
      testing::within_deadline(
          "TextOutput::write",
          [&] {
            out.write(filler);
            out.write(text);
            out.write("!");
          },
          std::chrono::seconds(10));
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes, filler + with_crlf(text) + "!");
    }
  }
}

TEST(TextOutput, RedirectedOutputIsHandedOnInFullBlocks) {
  MemorySink sink;
  TextOutput out(sink, Buffering::kBlocks);
  out.write("prompt");
  EXPECT_EQ(sink.writes, 0);

  const std::string big(ByteSink::kPipeBlock * 2 + 10, 'x');
  out.write(big);
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.bytes.size(), 2 * ByteSink::kPipeBlock);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes, "prompt" + big);
}

TEST(TextOutput, BlocksAreTheSizeTheSinkAsksFor) {
  // A sink that asks for less than a pipe's block still gets a pipe's block.
  const struct {
    std::size_t asked;
    std::size_t block;
  } cases[] = {{ByteSink::kPipeBlock, ByteSink::kPipeBlock},
               {16 * ByteSink::kPipeBlock, 16 * ByteSink::kPipeBlock},
               {100, ByteSink::kPipeBlock}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    MemorySink sink;
    sink.block = c.asked;
    TextOutput out(sink, Buffering::kBlocks);
    const std::string big(3 * c.block + 5, 'x');
    out.write(big);
    EXPECT_EQ(sink.writes, 3);
    EXPECT_EQ(sink.bytes.size(), 3 * c.block);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.writes, 4);
    EXPECT_EQ(sink.bytes, big);
  }
}

TEST(TextOutput, ConsoleOutputIsOutAfterEveryWrite) {
  MemorySink sink;
  TextOutput out(sink, Buffering::kNone);
  out.write("prompt");
  EXPECT_EQ(sink.bytes, "prompt");

  // A line filled in place is out as soon as it is ended.
  char* at = out.begin_line(4);
  std::string_view("   1").copy(at, 4);
  out.end_line(at + 4);
  EXPECT_EQ(sink.bytes, "prompt   1\r\n");
}

TEST(TextOutput, OutputBelowAnEchoedLineFeedStartsAtTheRowsStart) {
  // On a console whose echoed line feed keeps the column, output after it starts with a
  // carriage return, once: output that starts with one of its own gets no other, and
  // output after output needs none.
  MemorySink sink;
  testing::MemoryKeyboard keyboard;
  keyboard.feeds_return = false;
  ConsoleLine line(&keyboard, nullptr);
  TextOutput out(sink, Buffering::kNone, &line);
  out.write("prompt");
  line.show_input("8\n");
  out.write("next");
  out.write(" more");
  line.show_input("1\n");
  out.start_line();
  out.write("last");
  EXPECT_EQ(sink.bytes, "prompt\rnext more\rlast");
}

TEST(TextOutput, FailedWriteIsReportedAndNotRetried) {
  MemorySink sink(/*capacity=*/3);
  TextOutput out(sink, Buffering::kBlocks);
  out.write("abcdef");
  EXPECT_FALSE(out.failed());
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  const int writes = sink.writes;
  out.write(std::string(3 * ByteSink::kPipeBlock, 'y'));
  char* at = out.begin_line(8);
  out.end_line(at + 8);
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, writes);
  EXPECT_EQ(sink.bytes, "");
}

using testing::read_all;

/// How the input of a TiedInput is arranged: by default from a pipe, with output to a file.
struct Arrangement {
  /// How the read after the last chunk ends.
  Read at_end = Read::kEnd;
  /// How many bytes the output's sink takes before its writes fail.
  std::size_t capacity = std::string::npos;
  /// When the output goes out.
  Buffering buffering = Buffering::kBlocks;
  /// The read, from 0, that a stop and a resume cut short.
  std::size_t break_at = std::string::npos;
  /// Whether the input is typed at a console that echoes nothing of it, and at which the
  /// program is stopped and resumed, rather than coming from a pipe.
  bool typed = false;
  /// Whether the input comes through a pipe from a console at which the program is
  /// stopped and resumed.
  bool piped = false;
};

/// Text input served in the given reads and tied to the output into `sink`, with what
/// the sink held at each read.
struct TiedInput {
  explicit TiedInput(std::vector<std::string> chunks, Arrangement arrangement = {})
      : sink(arrangement.capacity),
        out(sink, arrangement.buffering),
        bytes(std::move(chunks), arrangement.at_end),
        broken(bytes, arrangement.break_at, &job),
        source(broken, sink),
        line(arrangement.typed ? &keyboard : nullptr,
             arrangement.typed || arrangement.piped ? &job : nullptr),
        in(source, out, line, arrangement.piped ? Input::kPipe : Input::kOther) {
    keyboard.echoes = Echo::kNothing;
  }

  MemorySink sink;
  TextOutput out;
  MemorySource bytes;
  testing::MemoryJob job;
  testing::BrokenSource broken;
  testing::WatchedSource source;
  testing::MemoryKeyboard keyboard;
  ConsoleLine line;
  TextInput in;
};

TEST(TextInput, DropsCarriageReturnsAndStopsAtCtrlZ) {
  const struct {
    std::string input;
    std::string text;
  } cases[] = {
      {"8\r\n1\r\n", "8\n1\n"},
      {"\r\r\r", ""},
      {"ab\x1a"
       "cd\n",
       "ab"},
      {"\x1a", ""},
      {"\x82\x57\xff\x80", "\x82\x57\xff\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    TiedInput tied({c.input});
    EXPECT_EQ(read_all(tied.in), c.text);
    EXPECT_FALSE(tied.in.failed());
  }
}

TEST(TextInput, EndIsFinalAndReadsNoMore) {
  TiedInput tied({"1\x1a", "2\n"});
  EXPECT_EQ(read_all(tied.in), "1");
  EXPECT_EQ(tied.in.peek(), TextInput::kEnd);
  tied.in.next();
  EXPECT_EQ(tied.in.peek(), TextInput::kEnd);
  EXPECT_EQ(tied.source.shown.size(), 1U);
}

TEST(TextInput, ReadErrorEndsTheInputAsAFailure) {
  TiedInput tied({"5\n"}, {.at_end = Read::kError});
  EXPECT_EQ(read_all(tied.in), "5\n");
  EXPECT_TRUE(tied.in.failed());
}

TEST(TextInput, UnwritableOutputEndsTheInputWithoutWaiting) {
  // Buffered, the failure shows at the flush before the read; on a console, at the write.
  for (const Buffering buffering : {Buffering::kBlocks, Buffering::kNone}) {
    SCOPED_TRACE(static_cast<int>(buffering));
    TiedInput tied({"8 1\n"}, {.capacity = 0, .buffering = buffering});
    tied.out.write("prompt?");
    EXPECT_EQ(tied.in.peek(), TextInput::kEnd);
    EXPECT_TRUE(tied.source.shown.empty());
    EXPECT_TRUE(tied.out.failed());
    EXPECT_FALSE(tied.in.failed());
  }
}

TEST(TextInput, ResumeWithNoConsoleOnlyFlushes) {
  // Input that no console shows has nothing to ask again: the output goes out as it is,
  // and the read after the break serves the input.
  TiedInput tied({"8 1\n"}, {.break_at = 0});
  tied.out.write("first?");
  EXPECT_EQ(tied.in.peek(), '8');
  EXPECT_EQ(tied.sink.bytes, "first?");
  EXPECT_EQ(tied.job.resumes(), 1U);
  EXPECT_EQ(tied.in.breaks(), 0U);
}

TEST(TextInput, BreakCutsAnAnswerThatComesThroughAPipe) {
  // Through a pipe from the console, as `cat | faro` reads it: "12" came before the
  // break, which the input counts, so that the answer begun is dropped.
  TiedInput piped({"12", "3 1\n"}, {.break_at = 1, .piped = true});
  EXPECT_EQ(piped.in.peek(), '1');
  piped.in.next();
  piped.in.next();
  EXPECT_EQ(piped.in.breaks(), 0U);
  EXPECT_EQ(piped.in.peek(), '3');
  EXPECT_EQ(piped.in.breaks(), 1U);
}

TEST(TextInput, ResumeAsksAgainOnlyWhereTheQuestionIsShown) {
  // Standard output a file, the console showing what is typed and standard error's
  // "note": after a resume, nothing of the console's line goes into the file.
  TiedInput file({"8 1\n"}, {.break_at = 0, .typed = true});
  file.line.begin_output();
  file.line.show_output("note");
  file.out.write("prompt?");
  EXPECT_EQ(file.in.peek(), '8');
  EXPECT_EQ(file.sink.bytes, "prompt?");
  EXPECT_EQ(file.in.breaks(), 1U);
}

TEST(TextInput, OutputIsFlushedBeforeWaitingOnly) {
  TiedInput tied({"8 1\n"});
  tied.out.write("first?");
  tied.in.next();
  ASSERT_EQ(tied.source.shown.size(), 1U);
  EXPECT_EQ(tied.source.shown[0], "first?");

  // The rest of the line is already here, so nothing waits and nothing is flushed.
  tied.out.write("second?");
  tied.in.next();
  EXPECT_EQ(tied.sink.bytes, "first?");
  EXPECT_EQ(tied.source.shown.size(), 1U);
}

}  // namespace
}  // namespace faro
