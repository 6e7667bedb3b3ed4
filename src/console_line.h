// The line of the console that holds the cursor, and whether anything stands on it.
#ifndef FARO_CONSOLE_LINE_H_
#define FARO_CONSOLE_LINE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "byte_channel.h"

namespace faro {

/// Follows whether the line that holds the console's cursor has anything on it, from all
/// that the console shows: the program's output, the echo of what is typed at it, and the
/// fresh line that the shell leaves when the program is resumed after a stop.
///
/// A console echoes typed text when it takes it. Text that was waiting to be read before an
/// output was handed to the console was echoed before that output; anything typed from then
/// on may be echoed after it, and is followed as if it were. Input from a pipe or a file
/// echoes nothing.
class ConsoleLine {
 public:
  /// `typed` is the console's own keyboard when the program reads its input from there,
  /// or null when the input comes from elsewhere; `job` is the console's job control, or
  /// null where the program is never stopped there.
  ConsoleLine(const Keyboard* typed, const JobControl* job) : typed_(typed), job_(job) {}

  /// Output is about to be handed to the console: what waits to be read now was echoed
  /// before it, and after a resume that came since the line was last followed it starts
  /// on the shell's fresh line.
  void begin_output();
  /// `text`, the output that begin_output() announced, reached the console.
  void show_output(std::string_view text);
  /// `text` was read from the console's keyboard; the console has echoed it.
  void show_input(std::string_view text);

  /// Takes in the resumes after a stop that came since the line was last followed: after
  /// one, the shell has left the cursor on a fresh line, and this returns the output that
  /// stood on the line that was open, to be shown again there. Returns nothing when no
  /// resume came.
  std::optional<std::string_view> resume();

  /// Whether the cursor's line holds something.
  bool open() const { return cursor_ == Cursor::kAfterText; }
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

  /// Leaves the cursor at the start of an empty line, with nothing to show again.
  void start_fresh();
  /// Where the cursor stands after the echo of a line feed.
  Cursor after_line_feed() const;

  const Keyboard* typed_;
  const JobControl* job_;
  Cursor cursor_ = Cursor::kLineStart;
  /// The resumes taken in so far.
  unsigned resumes_ = 0;
  /// The start of the output that stands on the open line after the last echo there,
  /// when output opened it.
  std::array<char, kOpenTextCapacity> open_text_{};
  std::size_t open_size_ = 0;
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
