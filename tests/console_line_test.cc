// Unit tests of the console's cursor line.
#include "console_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text_stream.h"

namespace faro {
namespace {

/// A keyboard whose echo and typed-ahead count a test sets.
class TestKeyboard : public Keyboard {
 public:
  std::size_t typed_ahead() const override { return waiting; }
  Echo echo() const override { return echoes; }
  bool keys_as_typed() const override { return false; }
  bool line_feed_returns() const override { return feeds_return; }

  std::size_t waiting = 0;
  Echo echoes = Echo::kEverything;
  bool feeds_return = true;
};

/// One thing the console shows: output, with `waiting` bytes typed ahead of it and
/// `during` more typed while it was being handed to the console; or input read.
struct Shown {
  bool output;
  std::string text;
  std::size_t waiting = 0;
  std::size_t during = 0;
};

TEST(ConsoleLine, FollowsOutputAndTheEchoTypedAfterIt) {
  const struct {
    Echo echo;
    std::vector<Shown> shown;
    bool open;
  } cases[] = {
      {Echo::kEverything, {}, false},
      {Echo::kEverything, {{true, "prompt"}}, true},
      {Echo::kEverything, {{true, "line\r\n"}}, false},
      {Echo::kEverything, {{true, "prompt"}, {false, "8\n"}}, false},
      {Echo::kEverything, {{true, "prompt"}, {false, "abc"}}, true},
      // Typed ahead of the prompt: its echo came before it.
      {Echo::kEverything, {{true, "prompt", 2}, {false, "8\n"}}, true},
      // Part of what was read was typed ahead, the rest after the prompt.
      {Echo::kEverything, {{true, "prompt", 2}, {false, "8\n9\n"}}, false},
      {Echo::kEverything, {{true, "prompt", 2}, {false, "8\n9"}}, true},
      // Typed ahead and read a line at a time: each line was echoed before the prompt.
      {Echo::kEverything, {{true, "prompt", 4}, {false, "8\n"}, {false, "1\n"}}, true},
      // Typed while the prompt was being written: its echo may follow the prompt, and is
      // taken to.
      {Echo::kEverything, {{true, "prompt", 0, 1}, {false, "\n"}}, false},
      {Echo::kEverything, {{true, "prompt", 2, 2}, {false, "8\n"}, {false, "1\n"}}, false},
      {Echo::kEverything, {{true, "prompt", 2, 2}, {false, "8\n1"}}, true},
      {Echo::kLineFeeds, {{true, "prompt"}, {false, "8\n"}}, false},
      {Echo::kLineFeeds, {{true, "prompt"}, {false, "8"}}, true},
      {Echo::kLineFeeds, {{true, "line\r\n"}, {false, "8"}}, false},
      {Echo::kNothing, {{true, "prompt"}, {false, "8\n"}}, true},
      // Keys handed over as typed and echoed in caret notation: a line feed shows as ^J.
      {Echo::kCaretControls, {{true, "prompt"}, {false, "8\n"}}, true},
      {Echo::kCaretControls, {{true, "line\r\n"}, {false, "\n"}}, true},
      {Echo::kCaretControls, {{true, "line\r\n", 2}, {false, "8\n"}}, false},
  };
  for (const auto& c : cases) {
    TestKeyboard keyboard;
    keyboard.echoes = c.echo;
    ConsoleLine line(&keyboard, nullptr);
    std::string trace;
    for (const Shown& shown : c.shown) {
      trace += (shown.output ? " out " : " in ") + ::testing::PrintToString(shown.text);
      if (shown.output) {
        keyboard.waiting = shown.waiting;
        line.begin_output();
        keyboard.waiting += shown.during;
        line.show_output(shown.text);
      } else {
        line.show_input(shown.text);
      }
    }
    SCOPED_TRACE(std::to_string(static_cast<int>(c.echo)) + trace);
    EXPECT_EQ(line.open(), c.open);
  }
}

/// A job control whose counts of resumes and of flushes a test steps.
class TestJob : public JobControl {
 public:
  unsigned resumes() const override { return count; }
  unsigned flushes() const override { return flushed; }
  bool in_foreground() const override { return foreground; }

  unsigned count = 0;
  unsigned flushed = 0;
  bool foreground = true;
};

/// One step of what a console goes through: output shown, input echoed, a stop and a resume
/// of the program, Ctrl-Z that stopped nothing, output whose write a stop and a resume
/// interrupted before its first byte, as a write from the background is, and which went out
/// after the resume, or output written whole before a stop and a resume that came before
/// its write returned.
struct Step {
  enum Kind { kOut, kIn, kResume, kFlush, kOutAfterResume, kOutBeforeResume } kind;
  std::string text;
};

/// Takes `line` through `steps`.
void take(ConsoleLine& line, TestJob& job, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kOut:
        line.begin_output();
        line.show_output(step.text);
        break;
      case Step::kIn:
        line.show_input(step.text);
        break;
      case Step::kResume:
        ++job.count;
        break;
      case Step::kFlush:
        ++job.flushed;
        break;
      case Step::kOutAfterResume:
        line.begin_output();
        ++job.count;
        line.show_output(step.text, Written::kAfterSignal);
        break;
      case Step::kOutBeforeResume:
        line.begin_output();
        ++job.count;
        line.show_output(step.text);
        break;
    }
  }
}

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
  const struct {
    Echo echo;
    bool feeds_return;
    std::vector<Step> steps;
    std::string shown;
  } cases[] = {
      {Echo::kEverything, true, {{kOut, "prompt"}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, true, {{kOut, "prompt"}}, ""},
      {Echo::kEverything, true, {{kOut, "line\r\n"}, {kResume, ""}}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "12"}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, true, {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, {kResume, ""}}, "two"},
      {Echo::kNothing, true, {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, {kResume, ""}}, "onetwo"},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kResume, ""}, {kOut, "rest\r\nnext"}}, ""},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kResume, ""}, {kResume, ""}}, "prompt"},
      {Echo::kEverything,
       true,
       {{kOut, "prompt"}, {kIn, "12"}, {kOut, ""}, {kResume, ""}},
       "prompt"},
      // A blank line typed: the question is still the one awaited.
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "\n"}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "\n"}, {kFlush, ""}}, "\nprompt"},
      // A console that keeps the column on a line feed needs a carriage return first.
      {Echo::kEverything, false, {{kOut, "prompt"}, {kResume, ""}}, "\rprompt"},
      {Echo::kEverything, false, {{kOut, "prompt"}, {kIn, "\n"}, {kResume, ""}}, "\rprompt"},
      {Echo::kEverything, false, {{kOut, "\rprompt"}, {kResume, ""}}, "\rprompt"},
      // Ctrl-Z that stopped nothing: echoed or not, the cursor is after text.
      {Echo::kEverything, true, {{kOut, "prompt"}, {kIn, "12"}, {kFlush, ""}}, "\nprompt"},
      {Echo::kNothing, true, {{kOut, "prompt"}, {kIn, "12"}, {kFlush, ""}}, "\nprompt"},
      {Echo::kCaretControls, true, {{kOut, "prompt"}, {kFlush, ""}}, "\nprompt"},
      // A write that the stop interrupted went out whole after the resume.
      {Echo::kEverything, true, {{kOutAfterResume, "prompt"}}, ""},
      {Echo::kEverything, true, {{kOutBeforeResume, "prompt"}}, "prompt"},
      // Refused answers from a pipe leave question after question on the line, more than
      // the room kept: the question asked last is shown again, with what fits before it.
      {Echo::kNothing,
       true,
       {{kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, {kResume, ""}},
       kQuestion + kQuestion + kQuestion + kQuestion},
      {Echo::kNothing,
       true,
       {{kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kQuestion},
        {kOut, kLastQuestion},
        {kResume, ""}},
       kQuestion + kLastQuestion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.shown));
    TestKeyboard keyboard;
    keyboard.echoes = c.echo;
    keyboard.feeds_return = c.feeds_return;
    TestJob job;
    ConsoleLine line(&keyboard, &job);
    take(line, job, c.steps);
    EXPECT_EQ(line.question_again(), c.shown);
    // Once taken in, the break asks nothing more.
    EXPECT_EQ(line.question_again(), "");
    EXPECT_EQ(line.breaks(), job.count + job.flushed);
  }
}

TEST(ConsoleLine, CtrlZWithInputFromElsewhereAsksAgainAfterTheLine) {
  // Input from a pipe, the output on a console where Ctrl-Z stopped nothing: what the
  // console echoed is not known, so the question starts a line of its own after a line end.
  TestJob job;
  ConsoleLine line(nullptr, &job);
  line.begin_output();
  line.show_output("prompt");
  ++job.flushed;
  EXPECT_EQ(line.question_again(), "\nprompt");
}

TEST(ConsoleLine, BreakInTheBackgroundWaitsForTheForeground) {
  // Resumed in the background (bg), the program would write the question where the shell
  // shows other text: the break is taken in, and the question asked, once it is back in
  // the foreground.
  TestKeyboard keyboard;
  TestJob job;
  ConsoleLine line(&keyboard, &job);
  line.begin_output();
  line.show_output("prompt");
  ++job.count;
  job.foreground = false;
  EXPECT_EQ(line.question_again(), "");
  EXPECT_EQ(line.breaks(), 0U);
  job.foreground = true;
  EXPECT_EQ(line.question_again(), "prompt");
  EXPECT_EQ(line.breaks(), 1U);
}

TEST(ConsoleLine, NoJobNoResume) {
  // Where no job control stops the program, nothing is ever to be shown again.
  TestKeyboard keyboard;
  ConsoleLine line(&keyboard, nullptr);
  line.show_output("prompt");
  EXPECT_EQ(line.question_again(), "");
  EXPECT_EQ(line.line_start(), "\n");
}

TEST(ConsoleLine, LineStartIsWhatTheCursorNeeds) {
  // A line end after text, a carriage return where an echoed line feed kept the cursor's
  // column, as a console that does not make line feeds CR LF echoes it, and else nothing.
  using enum Step::Kind;
  const struct {
    Echo echo;
    bool feeds_return;
    std::vector<Step> steps;
    std::string_view start;
  } cases[] = {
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
    TestKeyboard keyboard;
    keyboard.echoes = c.echo;
    keyboard.feeds_return = c.feeds_return;
    TestJob job;
    ConsoleLine line(&keyboard, &job);
    take(line, job, c.steps);
    SCOPED_TRACE(std::to_string(static_cast<int>(c.echo)) + " " + std::to_string(c.feeds_return));
    EXPECT_EQ(line.line_start(), c.start);
  }
}

/// A console that someone types at while each output is being handed to it.
class TypedDuringWrite : public ByteSink {
 public:
  explicit TypedDuringWrite(TestKeyboard& keyboard) : keyboard_(keyboard) {}
  bool write(const char* /*data*/, std::size_t /*size*/) override {
    ++keyboard_.waiting;
    return true;
  }

 private:
  TestKeyboard& keyboard_;
};

TEST(ConsoleLine, KeyTypedWhileTheOutputIsWrittenEchoesAfterIt) {
  // Enter pressed the moment the prompt shows, before the write has returned: the console
  // echoes it after the prompt, so the prompt's line is closed.
  TestKeyboard keyboard;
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
  StoppedDuringWrite(TestJob& job, bool before_first_byte)
      : job_(job), before_first_byte_(before_first_byte) {}
  bool write(const char* /*data*/, std::size_t /*size*/) override {
    ++job_.count;
    return true;
  }
  bool began_after_signal() const override { return before_first_byte_; }

 private:
  TestJob& job_;
  const bool before_first_byte_;
};

TEST(ConsoleLine, StopDuringTheWriteAsksAgainOnlyIfTheOutputCameBeforeIt) {
  // Stopped before the first byte, as a write from the background is, the prompt went out
  // after the resume, on the fresh line: nothing to ask again. Stopped after it went out,
  // the prompt is on the line the shell left behind, and is asked again.
  for (const bool before_first_byte : {true, false}) {
    SCOPED_TRACE(before_first_byte);
    TestKeyboard keyboard;
    TestJob job;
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
