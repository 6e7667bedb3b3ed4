// Text streams over raw byte channels: the only place where line ends are translated
// and where output is buffered.
#ifndef FARO_TEXT_STREAM_H_
#define FARO_TEXT_STREAM_H_

#include <cassert>
#include <cstddef>
#include <memory>
#include <string_view>

#include "byte_channel.h"
#include "console_line.h"

namespace faro {

/// When a text output stream hands what is written to its sink.
enum class Buffering {
  kNone,    ///< at every write, so that a console shows each message at once
  kBlocks,  ///< in blocks of the sink's block size, and at flush()
};

/// A text output stream: every "\n" written goes out as CR LF.
///
/// An unbuffered stream hands each write() to its sink before returning; a buffered one
/// collects output in a buffer of its own and hands it on in large blocks, when the buffer
/// is full or on flush(). After the first failed write the stream discards everything and
/// flush() returns false.
class TextOutput {
 public:
  /// The bytes that stand for one "\n" on the way out.
  static constexpr std::string_view kLineEnd = "\r\n";

  /// `line`, when given, is the console line that this stream's output is shown on. The
  /// stream collects output in a buffer of the sink's block size.
  TextOutput(ByteSink& sink, Buffering buffering, ConsoleLine* line = nullptr);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  /// Makes `tied`'s collected output go out before anything this stream writes, so that
  /// this stream's text follows it, as standard error follows standard output.
  void tie(TextOutput& tied) { tied_ = &tied; }

  /// Writes `text`, each "\n" as CR LF.
  void write(std::string_view text);
  /// Brings the cursor of the console this stream is shown on to the start of an empty
  /// line, ending the line when anything stands on it, so that what is written next starts
  /// a line of its own; elsewhere does nothing.
  void start_line();

  /// Returns room for `size` bytes (less than ByteSink::kPipeBlock) that hold no "\n", to
  /// be filled in place and handed back with end_line(): one line, or several, each but the
  /// last ended with next_line() and `size` counting those line ends.
  char* begin_line(std::size_t size) {
    assert(size + kLineEnd.size() <= ByteSink::kPipeBlock);
    if (block_size_ - used_ < size + kLineEnd.size()) flush();
    return text() + used_;
  }
  /// The bytes that begin_line() can give, its line end's among them, before it hands the
  /// collected output to the sink.
  std::size_t room() const { return block_size_ - used_; }
  /// Ends a line inside the room that begin_line() gave at `end`, with CR LF, and returns
  /// where the next line in that room starts.
  static char* next_line(char* end) { return end + kLineEnd.copy(end, kLineEnd.size()); }
  /// Ends the line that begin_line() gave room for at `end`, with CR LF, and when the
  /// stream is unbuffered hands it to the sink.
  void end_line(char* end) {
    kLineEnd.copy(end, kLineEnd.size());
    used_ = failed_ ? 0 : static_cast<std::size_t>(end + kLineEnd.size() - text());
    if (buffering_ == Buffering::kNone) flush();
  }

  /// Hands all collected output to the sink. Returns false once any write has failed.
  bool flush();

  /// Whether a write to the sink has failed.
  bool failed() const { return failed_; }
  /// Whether this stream is on the console whose line `line` follows.
  bool on_console(const ConsoleLine& line) const { return line_ == &line; }

 private:
  /// Copies raw bytes into the buffer, flushing it whenever it fills.
  void append(const char* data, std::size_t size);
  /// Where the collected output starts in the buffer, after the room for a carriage
  /// return.
  char* text() { return buffer_.get() + 1; }

  ByteSink& sink_;
  const Buffering buffering_;
  ConsoleLine* const line_;
  /// The stream whose output goes out before this one's, or null.
  TextOutput* tied_ = nullptr;
  const std::size_t block_size_;
  bool failed_ = false;
  std::size_t used_ = 0;
  /// The collected output after one byte of room for the carriage return that brings the
  /// console's cursor back to its row's start: a block of its own of exactly
  /// block_size_ + 1 bytes, so that a write past its end is one that AddressSanitizer sees.
  const std::unique_ptr<char[]> buffer_;
};

/// A text input stream: CR bytes are dropped, and a Ctrl-Z byte (1A) ends the input as end
/// of file does. Before it waits for more input it flushes the output stream it is tied to,
/// so a prompt is always out before its answer is awaited; if that output cannot be
/// written, the input ends there without waiting. After a break, a stop and a resume or
/// Ctrl-Z that stopped nothing, whether it came before the wait or ended it, the question
/// is asked again on the console's fresh line, and the wait goes on.
class TextInput {
 public:
  /// What peek() returns once the input has ended.
  static constexpr int kEnd = -1;
  /// Bytes read from the source at a time.
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  /// `line` is the line of the console that shows the program's text, which echoes what is
  /// typed for this stream when it is typed there; with no console, a line that follows no
  /// keyboard and no job control. `input` says what the input comes through otherwise.
  TextInput(ByteSource& source, TextOutput& tied, ConsoleLine& line, Input input = Input::kOther);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  /// The next byte (0 to 255) without consuming it, or kEnd.
  int peek();
  /// Consumes the byte that peek() returned; does nothing at the end.
  void next();

  /// Whether the input ended through a read error rather than end of file or Ctrl-Z.
  bool failed() const { return failed_; }
  /// Whether this input is typed at the console it is echoed on, and that console hands
  /// over each key as it is typed.
  bool keys_as_typed() const {
    return line_.keyboard() != nullptr && line_.keyboard()->keys_as_typed();
  }
  /// How many times the console has thrown away the line being typed for this input, as
  /// a stop and a resume do and Ctrl-Z where it stops nothing, when the input is typed
  /// there or may be, through a pipe: each time the console no longer shows what was
  /// typed before, and an answer begun then is to be dropped.
  unsigned breaks() const {
    return line_.keyboard() != nullptr || input_ == Input::kPipe ? line_.breaks() : 0;
  }

 private:
  /// Asks the question again on a line of its own after a break, where the output that
  /// asked it is shown; returns false once the output cannot be written.
  bool ask_again();
  /// Reads the next block from the source, which peek() asks for only before the end;
  /// returns false when the input has ended.
  bool refill();

  ByteSource& source_;
  TextOutput& tied_;
  ConsoleLine& line_;
  /// What the input comes through, where it is not typed at the console.
  const Input input_;
  bool ended_ = false;
  bool failed_ = false;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  /// What was read and not consumed yet: a block of its own, kept off a small stack.
  const std::unique_ptr<char[]> buffer_;
};

}  // namespace faro

#endif  // FARO_TEXT_STREAM_H_
