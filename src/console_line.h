// The line of the console that holds the cursor, and whether anything stands on it.
#ifndef FARO_CONSOLE_LINE_H_
#define FARO_CONSOLE_LINE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "byte_channel.h"

namespace faro {

/// Follows whether the line that holds the console's cursor has anything on it, from all
/// that the console shows: the program's output, and the echo of what is typed at it.
///
/// A console echoes typed text when it takes it. Text that was waiting to be read before an
/// output was handed to the console was echoed before that output; anything typed from then
/// on may be echoed after it, and is followed as if it were. Input from a pipe or a file
/// echoes nothing.
class ConsoleLine {
 public:
  /// `typed` is the console's own keyboard when the program reads its input from there,
  /// or null when the input comes from elsewhere.
  explicit ConsoleLine(const Keyboard* typed) : typed_(typed) {}

  /// Output is about to be handed to the console: what waits to be read now was echoed
  /// before it.
  void begin_output();
  /// `text`, the output that begin_output() announced, reached the console.
  void show_output(std::string_view text);
  /// `text` was read from the console's keyboard; the console has echoed it.
  void show_input(std::string_view text);

  /// The program was stopped and resumed: the shell has left the cursor on a fresh line.
  /// Returns the output that stood on the line that was open, to be shown again.
  std::string_view resume();

  /// Whether the cursor's line holds something, so that a line end is due before a text
  /// that must start a line of its own.
  bool open() const { return open_; }
  /// Whether the input is typed here at a console that hands over each key as it is typed.
  bool keys_as_typed() const { return typed_ != nullptr && typed_->keys_as_typed(); }

 private:
  /// The most bytes of an open line's output kept to be shown again: more than a prompt.
  static constexpr std::size_t kOpenTextCapacity = 64;

  const Keyboard* typed_;
  bool open_ = false;
  /// The start of the output that stands on the open line, when output opened it.
  std::array<char, kOpenTextCapacity> open_text_{};
  std::size_t open_size_ = 0;
  /// Bytes of input that were waiting to be read when the output now being written was
  /// about to be handed to the console.
  std::size_t waiting_ = 0;
  /// Bytes of input that had been typed, and so echoed, before the last output, and are
  /// not read yet.
  std::size_t echoed_before_ = 0;
};

}  // namespace faro

#endif  // FARO_CONSOLE_LINE_H_
