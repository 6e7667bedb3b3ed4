// Unit tests of the console's cursor line.
#include "console_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"
#include "text_stream.h"

namespace faro {
namespace {

using testing::Break;
using testing::MemoryJob;
using testing::MemoryKeyboard;

/// One step of what a console goes through: output shown, with `waiting` bytes typed ahead
/// of it and `during` more typed while it was being handed to the console; input echoed; a
/// break; output whose write a stop and a resume interrupted before its first byte, as a
/// write from the background is, and which went out after the resume; or output written
/// whole before a stop and a resume that came before its write returned.
struct Step {
  enum Kind { kOut, kIn, kBreak, kOutAfterResume, kOutBeforeResume };
  Step(Kind shown, std::string shown_text, std::size_t typed_before = 0,
       std::size_t typed_during = 0)
      : kind(shown), text(std::move(shown_text)), waiting(typed_before), during(typed_during) {}
  // NOLINTNEXTLINE(google-explicit-constructor): a break stands alone in a table of steps
  Step(Break come) : kind(kBreak), what(come) {}

  Kind kind;
  std::string text;
  std::size_t waiting = 0;
  std::size_t during = 0;
  /// What the break was, for kBreak.
  Break what = Break::kResume;
};

/// A console line that has gone through its steps, with the keyboard it is typed at and
/// its job control.
struct Followed {
  Followed(Echo echo, bool feeds_return, const std::vector<Step>& steps) {
    keyboard.echoes = echo;
    keyboard.feeds_return = feeds_return;
    for (const Step& step : steps) take(step);
  }

  /// Takes the line through `step`.
  void take(const Step& step) {
    switch (step.kind) {
      case Step::kOut:
        keyboard.waiting = step.waiting;
        line.begin_output();
        keyboard.waiting += step.during;
        line.show_output(step.text);
        break;
      case Step::kIn:
        line.show_input(step.text);
        break;
      case Step::kBreak:
        job.come(step.what);
        break;
      case Step::kOutAfterResume:
        line.begin_output();
        job.come(Break::kResume);
        line.show_output(step.text, Written::kAfterSignal);
        break;
      case Step::kOutBeforeResume:
        line.begin_output();
        job.come(Break::kResume);
        line.show_output(step.text);
        break;
    }
  }

  MemoryKeyboard keyboard;
  MemoryJob job;
  ConsoleLine line{&keyboard, &job};
};

/// What `steps` show, for a trace.
std::string trace_of(const std::vector<Step>& steps) {
  std::string trace;
  for (const Step& step : steps) {
    trace += step.kind == Step::kBreak ? " break" : step.kind == Step::kIn ? " in " : " out ";
    trace += ::testing::PrintToString(step.text);
  }
  return trace;
}

TEST(ConsoleLine, FollowsOutputAndTheEchoTypedAfterIt) {
  using enum Step::Kind;
  const struct {
    Echo echo;
    std::vector<Step> steps;
    bool open;
  } cases[] = {
      {Echo::kEverything, {}, false},
      {Echo::kEverything, {{kOut, "prompt"}}, true},
      {Echo::kEverything, {{kOut, "line\r\n"}}, false},
      {Echo::kEverything, {{kOut, "prompt"}, {kIn, "8\n"}}, false},
      {Echo::kEverything, {{kOut, "prompt"}, {kIn, "abc"}}, true},
      // Typed ahead of the prompt: its echo came before it.
      {Echo::kEverything, {{kOut, "prompt", 2}, {kIn, "8\n"}}, true},
      // Part of what was read was typed ahead, the rest after the prompt.
      {Echo::kEverything, {{kOut, "prompt", 2}, {kIn, "8\n9\n"}}, false},
      {Echo::kEverything, {{kOut, "prompt", 2}, {kIn, "8\n9"}}, true},
      // Typed ahead and read a line at a time: each line was echoed before the prompt.
      {Echo::kEverything, {{kOut, "prompt", 4}, {kIn, "8\n"}, {kIn, "1\n"}}, true},
      // Typed while the prompt was being written: its echo may follow the prompt, and is
      // taken to.
      {Echo::kEverything, {{kOut, "prompt", 0, 1}, {kIn, "\n"}}, false},
      {Echo::kEverything, {{kOut, "prompt", 2, 2}, {kIn, "8\n"}, {kIn, "1\n"}}, false},
      {Echo::kEverything, {{kOut, "prompt", 2, 2}, {kIn, "8\n1"}}, true},
      {Echo::kLineFeeds, {{kOut, "prompt"}, {kIn, "8\n"}}, false},
      {Echo::kLineFeeds, {{kOut, "prompt"}, {kIn, "8"}}, true},
      {Echo::kLineFeeds, {{kOut, "line\r\n"}, {kIn, "8"}}, false},
      {Echo::kNothing, {{kOut, "prompt"}, {kIn, "8\n"}}, true},
      // Keys handed over as typed and echoed in caret notation: a line feed shows as ^J.
      {Echo::kCaretControls, {{kOut, "prompt"}, {kIn, "8\n"}}, true},
      {Echo::kCaretControls, {{kOut, "line\r\n"}, {kIn, "\n"}}, true},
      {Echo::kCaretControls, {{kOut, "line\r\n", 2}, {kIn, "8\n"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.echo)) + trace_of(c.steps));
    const Followed followed(c.echo, true, c.steps);
    EXPECT_EQ(followed.line.open(), c.open);
  }
}

/// A console with the given echo, whose echo of a line feed brings the cursor to the
/// line's start or not, the steps it goes through, and what its line is then to give.
struct StepsCase {
  Echo echo;
  bool feeds_return;
  std::vector<Step> steps;
  std::string expected;
};

/// Questions of the prompts' sizes in Shift_JIS: the card count's and the shuffle count's.
const std::string kQuestion(16, 'c');
const std::string kLastQuestion(20, 's');

TEST(ConsoleLine, ResumeAsksTheQuestionAgainOnALineOfItsOwn) {
  // After a break the question faro waits on is to be shown again, once, starting a line:
  // after a resume the shell has left the cursor on a fresh line, at its start unless the
  // console keeps the column on a line feed; after Ctrl-Z that stopped nothing the cursor
  // stands after the typed text, so the question comes after a line end. Output written
  // after the break already went on the line the break left. Nothing to show is "".
  using enum Step::Kind;
  const StepsCase cases[] = {
      {Echo::kEverything, true, {{kOut, "prompt"}, Break::kResume}, "prompt"},
      {Echo::kEverything, true, {{kOut, "prompt"}}, ""},
      {Echo::kEverything, true, {{kOut, "line\r\n"}, Break::kResume}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "12"}, Break::kResume}, "prompt"},
      {Echo::kEverything,
       true,
       {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, Break::kResume},
       "two"},
      {Echo::kNothing,
       true,
       {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, Break::kResume},
       "onetwo"},
      {Echo::kEverything, true, {{kOut, "prompt"}, Break::kResume, {kOut, "rest\r\nnext"}}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}, Break::kResume, Break::kResume}, "prompt"},
      {Echo::kEverything,
       true,
       {{kOut, "prompt"}, {kIn, "12"}, {kOut, ""}, Break::kResume},
       "prompt"},
      // A blank line typed: the question is still the one awaited.
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "\n"}, Break::kResume}, "prompt"},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "\n"}, Break::kFlush}, "\nprompt"},
      // A console that keeps the column on a line feed needs a carriage return first.
      {Echo::kEverything, false, {{kOut, "prompt"}, Break::kResume}, "\rprompt"},
      {Echo::kEverything, false, {{kOut, "prompt"}, {kIn, "\n"}, Break::kResume}, "\rprompt"},
      {Echo::kEverything, false, {{kOut, "\rprompt"}, Break::kResume}, "\rprompt"},
      // Ctrl-Z that stopped nothing: echoed or not, the cursor is after text.
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "12"}, Break::kFlush}, "\nprompt"},
      {Echo::kNothing, true, {{kOut, "prompt"}, {kIn, "12"}, Break::kFlush}, "\nprompt"},
      {Echo::kCaretControls, true, {{kOut, "prompt"}, Break::kFlush}, "\nprompt"},
      // A write that the stop interrupted went out whole after the resume.
      {Echo::kEverything, true, {{kOutAfterResume, "prompt"}}, ""},
      {Echo::kEverything, true, {{kOutBeforeResume, "prompt"}}, "prompt"},
      // Refused answers from a pipe leave question after question on the line, more than
      // the room kept: the question asked last is shown again, with what fits before it.
      {Echo::kNothing,
       true,
       {{kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, Break::kResume},
       kQuestion + kQuestion + kQuestion + kQuestion},
      {Echo::kNothing,
       true,
       {{kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kLastQuestion},
        Break::kResume},
       kQuestion + kLastQuestion},
  };
  for (const StepsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    Followed followed(c.echo, c.feeds_return, c.steps);
    EXPECT_EQ(followed.line.question_again(), c.expected);
    // Once taken in, the break asks nothing more.
    EXPECT_EQ(followed.line.question_again(), "");
    EXPECT_EQ(followed.line.breaks(), followed.job.resumes() + followed.job.flushes());
  }
}

TEST(ConsoleLine, EachBreakThrowsAwayWhatIsTyped) {
  // Whatever sent the break and whatever the console kept, what is typed and not read yet
  // is thrown away once for each time breaks are taken in before output or a question,
  // and not without one; output that went out after a resume may have been answered.
  MemoryKeyboard keyboard;
  MemoryJob job;
  ConsoleLine line(&keyboard, &job);
  line.begin_output();
  line.show_output("prompt");
  EXPECT_EQ(line.question_again(), "");
  EXPECT_EQ(keyboard.discards, 0U);
  job.come(Break::kResume);
  EXPECT_EQ(line.question_again(), "prompt");
  EXPECT_EQ(keyboard.discards, 1U);
  job.come(Break::kFlush);
  line.begin_output();
  EXPECT_EQ(keyboard.discards, 2U);
  line.show_output("more");
  EXPECT_EQ(line.question_again(), "");
  line.begin_output();
  job.come(Break::kResume);
  line.show_output("after", Written::kAfterSignal);
  EXPECT_EQ(keyboard.discards, 2U);
  // From the background, nothing is thrown away: the console would stop the program.
  job.foreground = false;
  job.come(Break::kResume);
  line.begin_output();
  EXPECT_EQ(keyboard.discards, 2U);
}

TEST(ConsoleLine, ShellOnAnotherConsoleLeavesThisOnesCursor) {
  // Typed at another console, where the shell leaves its fresh line after a resume: the
  // question asked again here starts a line of its own after the one it stood on.
  MemoryJob job;
  ConsoleLine line(nullptr, &job, Shell::kElsewhere);
  line.begin_output();
  line.show_output("prompt");
  job.come(Break::kResume);
  EXPECT_EQ(line.question_again(), "\nprompt");
}

TEST(ConsoleLine, CtrlZWithInputFromElsewhereAsksAgainAfterTheLine) {
  // Input from a pipe, the output on a console where Ctrl-Z stopped nothing: what the
  // console echoed is not known, so the question starts a line of its own after a line end.
  MemoryJob job;
  ConsoleLine line(nullptr, &job);
  line.begin_output();
  line.show_output("prompt");
  job.come(Break::kFlush);
  EXPECT_EQ(line.question_again(), "\nprompt");
}

TEST(ConsoleLine, BreakInTheBackgroundWaitsForTheForeground) {
  // Resumed in the background (bg), the program would write the question where the shell
  // shows other text: the break is taken in, and the question asked, once it is back in
  // the foreground.
  MemoryKeyboard keyboard;
  MemoryJob job;
  ConsoleLine line(&keyboard, &job);
  line.begin_output();
  line.show_output("prompt");
  job.come(Break::kResume);
  job.foreground = false;
  EXPECT_EQ(line.question_again(), "");
  EXPECT_EQ(line.breaks(), 0U);
  job.foreground = true;
  EXPECT_EQ(line.question_again(), "prompt");
  EXPECT_EQ(line.breaks(), 1U);
}

TEST(ConsoleLine, NoJobNoResume) {
  // Where no job control stops the program, nothing is ever to be shown again.
  MemoryKeyboard keyboard;
  ConsoleLine line(&keyboard, nullptr);
  line.show_output("prompt");
  EXPECT_EQ(line.question_again(), "");
  EXPECT_EQ(line.line_start(), "\n");
}

TEST(ConsoleLine, LineStartIsWhatTheCursorNeeds) {
  // A line end after text, a carriage return where an echoed line feed kept the cursor's
  // column, as a console that does not make line feeds CR LF echoes it, and else nothing.
  using enum Step::Kind;
  const StepsCase cases[] = {
      {Echo::kEverything, true, {}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}}, "\n"},
      {Echo::kEverything, true, {{kOut, "line\r\n"}}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "8\n"}}, ""},
      {Echo::kEverything, false, {{kOut, "prompt"}, {kIn, "8\n"}}, "\r"},
      {Echo::kEverything, false, {{kOut, "prompt"}, {kIn, "8\n"}, {kOut, "\r"}}, ""},
      {Echo::kEverything, false, {{kOut, "prompt"}, {kIn, "8\n"}, {kOut, "x\r"}}, "\n"},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kOut, "\r"}}, "\n"},
      {Echo::kLineFeeds, false, {{kOut, "prompt"}, {kIn, "8\n"}}, "\r"},
      {Echo::kLineFeeds, true, {{kOut, "prompt"}, {kIn, "8\n"}}, ""},
      {Echo::kCaretControls, false, {{kOut, "prompt"}, {kIn, "8\n"}}, "\n"},
      {Echo::kNothing, false, {{kOut, "prompt"}, {kIn, "8\n"}}, "\n"},
  };
  for (const auto& c : cases) {
    const Followed followed(c.echo, c.feeds_return, c.steps);
    SCOPED_TRACE(std::to_string(static_cast<int>(c.echo)) + " " + std::to_string(c.feeds_return));
    EXPECT_EQ(followed.line.line_start(), c.expected);
  }
}

/// A console that someone types at while each output is being handed to it.
class TypedDuringWrite : public ByteSink {
 public:
  explicit TypedDuringWrite(MemoryKeyboard& keyboard) : keyboard_(keyboard) {}
  bool write(const char* /*data*/, std::size_t /*size*/) override {
    ++keyboard_.waiting;
    return true;
  }

 private:
  MemoryKeyboard& keyboard_;
};

TEST(ConsoleLine, KeyTypedWhileTheOutputIsWrittenEchoesAfterIt) {
  // Enter pressed the moment the prompt shows, before the write has returned: the console
  // echoes it after the prompt, so the prompt's line is closed.
  MemoryKeyboard keyboard;
  ConsoleLine line(&keyboard, nullptr);
  TypedDuringWrite console(keyboard);
  TextOutput out(console, Buffering::kNone, &line);
  out.write("prompt");
  line.show_input("\n");
  EXPECT_FALSE(line.open());
}

/// A console at which the program is stopped and resumed while each output is being handed
/// to it: before its first byte goes out, or after its last.
class StoppedDuringWrite : public ByteSink {
 public:
  StoppedDuringWrite(MemoryJob& job, bool before_first_byte)
      : job_(job), before_first_byte_(before_first_byte) {}
  bool write(const char* /*data*/, std::size_t /*size*/) override {
    job_.come(Break::kResume);
    return true;
  }
  bool began_after_signal() const override { return before_first_byte_; }

 private:
  MemoryJob& job_;
  const bool before_first_byte_;
};

TEST(ConsoleLine, StopDuringTheWriteAsksAgainOnlyIfTheOutputCameBeforeIt) {
  // Stopped before the first byte, as a write from the background is, the prompt went out
  // after the resume, on the fresh line: nothing to ask again. Stopped after it went out,
  // the prompt is on the line the shell left behind, and is asked again.
  for (const bool before_first_byte : {true, false}) {
    SCOPED_TRACE(before_first_byte);
    MemoryKeyboard keyboard;
    MemoryJob job;
    ConsoleLine line(&keyboard, &job);
    StoppedDuringWrite console(job, before_first_byte);
    TextOutput out(console, Buffering::kNone, &line);
    out.write("prompt");
    EXPECT_EQ(line.question_again(), before_first_byte ? "" : "prompt");
    EXPECT_EQ(line.breaks(), 1U);
  }
}

TEST(ConsoleLine, InputFromElsewhereEchoesNothing) {
  ConsoleLine line(nullptr, nullptr);
  line.show_output("prompt");
  line.show_input("8\n");
  EXPECT_TRUE(line.open());
  line.show_output("\r\n");
  EXPECT_FALSE(line.open());
}

}  // namespace
}  // namespace faro
