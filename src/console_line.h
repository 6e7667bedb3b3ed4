// The line of the console that holds the cursor, and whether anything stands on it.
#ifndef FARO_CONSOLE_LINE_H_
#define FARO_CONSOLE_LINE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "byte_channel.h"

namespace faro {

/// How output reached the console.
enum class Written {
  kAtOnce,       ///< its first byte went out as the write began
  kAfterSignal,  ///< a signal interrupted the write before its first byte went out
};

/// Follows whether the line that holds the console's cursor has anything on it, from all
/// that the console shows: the program's output, the echo of what is typed at it, the fresh
/// line that the shell leaves when the program is resumed after a stop, and the echo of a
/// Ctrl-Z that stopped nothing. Either of the last two breaks the line being typed: the
/// console threw it away.
///
/// A console echoes typed text when it takes it. Text that was waiting to be read before an
/// output was handed to the console was echoed before that output; anything typed from then
/// on may be echoed after it, and is followed as if it were. Input from a pipe or a file
/// echoes nothing.
class ConsoleLine {
 public:
  /// `typed` is the console's own keyboard when the program reads its input from there,
  /// or null when the input comes from elsewhere; `job` is the console's job control, or
  /// null where the program is never stopped there; `shell` says where the shell that
  /// resumes the program leaves its fresh line.
  ConsoleLine(const Keyboard* typed, const JobControl* job, Shell shell = Shell::kHere)
      : typed_(typed), job_(job), shell_(shell) {}

  /// Output is about to be handed to the console: what waits to be read now was echoed
  /// before it, and after a break that came since the line was last followed it starts
  /// where the break left the cursor.
  void begin_output();
  /// `text`, the output that begin_output() announced, reached the console: at once, or
  /// after a signal interrupted its write before the first byte, when a stop and a resume
  /// that came then came before it and it went out where they left the cursor.
  void show_output(std::string_view text, Written written = Written::kAtOnce);
  /// `text` was read from the console's keyboard; the console has echoed it.
  void show_input(std::string_view text);

  /// Takes in the breaks that came since the line was last followed, when the program runs
  /// in the console's foreground, and returns what asks the question again on a line of
  /// its own: the output that stood last on a line, the prompt, after what brings the
  /// cursor to a line's start. Returns nothing when no break came, the program runs in the
  /// background, or no question stands.
  std::string_view question_again();
  /// How many breaks have been taken in so far: each time what was typed before is gone.
  unsigned breaks() const { return resumes_ + flushes_; }

  /// Whether the cursor's line holds something.
  bool open() const { return cursor_ == Cursor::kAfterText; }
  /// Whether the cursor stands on an empty line but not at its start, where an echoed line
  /// feed or a resume left it: output there starts with a carriage return.
  bool below_text() const { return cursor_ == Cursor::kBelowText; }
  /// What must be written for the next text to start a line of its own: a line end after
  /// text on the cursor's line, a carriage return where an echoed line feed left the
  /// cursor on a fresh line but not at its start, and otherwise nothing.
  std::string_view line_start() const;
  /// The console's keyboard when the input is typed at it, or null.
  const Keyboard* keyboard() const { return typed_; }

 private:
  /// The most bytes of an open line's output kept to be shown again: more than both
  /// prompts together.
  static constexpr std::size_t kOpenTextCapacity = 64;

  /// Where the cursor stands.
  enum class Cursor {
    kLineStart,  ///< at the start of an empty line
    kAfterText,  ///< after text on its line
    kBelowText,  ///< on an empty line, but where an echoed line feed left it, not at its start
  };

  /// What becomes of the text typed and not read yet when breaks are taken in.
  enum class Typed {
    kThrownAway,  ///< thrown away: nothing shown since the break can have been answered yet
    kKept,        ///< kept: output went out after the break, and may have been answered
  };

  /// Takes in the breaks that came since the line was last followed, and where they left
  /// the cursor, doing with what is typed as `typed` says; returns whether any came.
  bool take_breaks(Typed typed);
  /// Where the cursor stands after the echo of a line feed.
  Cursor after_line_feed() const;

  const Keyboard* typed_;
  const JobControl* job_;
  const Shell shell_;
  Cursor cursor_ = Cursor::kLineStart;
  /// The job control's counts of resumes and of flushes taken in so far.
  unsigned resumes_ = 0;
  unsigned flushes_ = 0;
  /// The start of the output that stands last on a line, after the last echo there: the
  /// question, kept through the echo of a blank line too.
  std::array<char, kOpenTextCapacity> open_text_{};
  std::size_t open_size_ = 0;
  /// The question asked again after a break: a line's start, then the kept output.
  std::array<char, kOpenTextCapacity + 1> again_{};
  /// Whether typed text has been echoed on the open line since its last output: the output
  /// to show again then starts after it.
  bool echoed_on_line_ = false;
  /// Bytes of input that were waiting to be read when the output now being written was
  /// about to be handed to the console.
  std::size_t waiting_ = 0;
  /// Bytes of input that had been typed, and so echoed, before the last output, and are
  /// not read yet.
  std::size_t echoed_before_ = 0;
};

}  // namespace faro

#endif  // FARO_CONSOLE_LINE_H_
