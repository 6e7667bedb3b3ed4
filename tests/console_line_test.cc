// Unit tests of the console's cursor line.
#include "console_line.h"

#include <gtest/gtest.h>

#include <optional>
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

/// A job control whose count of resumes a test steps.
class TestJob : public JobControl {
 public:
  unsigned resumes() const override { return count; }
  void report_resumes_to(ResumeListener& /*listener*/) override {}

  unsigned count = 0;
};

/// One step of what a console goes through: output shown, input echoed, or a stop and a
/// resume of the program.
struct Step {
  enum Kind { kOut, kIn, kResume } kind;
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
    }
  }
}

/// Questions of the prompts' sizes in Shift_JIS: the card count's and the shuffle count's.
const std::string kQuestion(16, 'c');
const std::string kLastQuestion(20, 's');

TEST(ConsoleLine, ResumeShowsAgainTheOutputOnTheOpenLine) {
  // After a stop and a resume the shell leaves the cursor on a fresh line: what output
  // stood on the open line after the last answer echoed there is to be shown again, once.
  // Output written after the resume already went on the fresh line.
  using enum Step::Kind;
  const struct {
    Echo echo;
    std::vector<Step> steps;
    std::optional<std::string> shown;
  } cases[] = {
      {Echo::kEverything, {{kOut, "prompt"}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, {{kOut, "prompt"}}, std::nullopt},
      {Echo::kEverything, {{kOut, "line\r\n"}, {kResume, ""}}, ""},
      {Echo::kEverything, {{kOut, "prompt"}, {kIn, "12"}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, {kResume, ""}}, "two"},
      {Echo::kNothing, {{kOut, "one"}, {kIn, "12 "}, {kOut, "two"}, {kResume, ""}}, "onetwo"},
      {Echo::kEverything, {{kOut, "prompt"}, {kResume, ""}, {kOut, "rest\r\nnext"}}, std::nullopt},
      {Echo::kEverything, {{kOut, "prompt"}, {kResume, ""}, {kResume, ""}}, "prompt"},
      {Echo::kEverything, {{kOut, "prompt"}, {kIn, "12"}, {kOut, ""}, {kResume, ""}}, "prompt"},
      // Refused answers from a pipe leave question after question on the line, more than
      // the room kept: the question asked last is shown again, with what fits before it.
      {Echo::kNothing,
       {{kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, {kOut, kQuestion}, {kResume, ""}},
       kQuestion + kQuestion + kQuestion + kQuestion},
      {Echo::kNothing,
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
    TestJob job;
    ConsoleLine line(&keyboard, &job);
    take(line, job, c.steps);
    const std::optional<std::string_view> shown = line.resume();
    ASSERT_EQ(shown.has_value(), c.shown.has_value());
    if (!shown) continue;
    EXPECT_EQ(*shown, *c.shown);
    // Once taken in, the resume leaves a fresh line, with nothing more to show.
    EXPECT_EQ(line.line_start(), "");
    EXPECT_FALSE(line.resume().has_value());
  }
}

TEST(ConsoleLine, NoJobNoResume) {
  // Where no job control stops the program, nothing is ever to be shown again.
  TestKeyboard keyboard;
  ConsoleLine line(&keyboard, nullptr);
  line.show_output("prompt");
  EXPECT_FALSE(line.resume().has_value());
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
