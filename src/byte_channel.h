// The raw byte channels at the bottom of the streams: where output bytes go, where input
// bytes come from and how a read ends, what a console's keyboard tells of the text typed
// at it, and the stops and resumes of the program at its console. Nothing here includes
// any other piece.
#ifndef FARO_BYTE_CHANNEL_H_
#define FARO_BYTE_CHANNEL_H_

#include <cstddef>

namespace faro {

/// Where raw output bytes go: a file descriptor, or memory in tests.
class ByteSink {
 public:
  /// A quarter of a Linux pipe's 64 KiB: the smallest block a stream collects, a
  /// console's, and a Windows pipe's, which its reader empties while the next is filled.
  static constexpr std::size_t kPipeBlock = std::size_t{16} * 1024;

  virtual ~ByteSink() = default;
  /// Writes all `size` bytes of `data`; returns false if any of them could not be written.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// The size of the blocks that this sink takes best, at least kPipeBlock.
  virtual std::size_t block_size() const { return kPipeBlock; }
  /// Whether a signal interrupted the last write before its first byte went out, as a stop
  /// interrupts a write from the background: its bytes went out after the resume.
  virtual bool began_after_signal() const { return false; }
};

/// How a read from a ByteSource ended.
enum class Read {
  kBytes,  ///< with bytes read
  kEnd,    ///< at the end of the input
  /// at what may be a break, with nothing read: a stop signal or a resume cut the wait
  /// short, and the console may have thrown away the line being typed, as a stop and a
  /// resume do and Ctrl-Z that stops nothing; the job control's counts tell whether it did
  kBreak,
  kError,  ///< with a read error, which errno tells
};

/// What one read brought: how it ended, and the count of bytes read when that is kBytes.
struct Chunk {
  Read read;
  std::size_t size = 0;
};

/// Where raw input bytes come from: a file descriptor, or memory in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Waits for input and reads at most `capacity` bytes of it into `buffer`, or ends the
  /// wait at a break that comes during it, for the caller to decide what comes next.
  virtual Chunk read(char* buffer, std::size_t capacity) = 0;
};

/// Where the shell that stops and resumes the program shows its own lines, and so leaves
/// the fresh line that a resume starts on.
enum class Shell {
  kHere,       ///< on the console that shows the program's text, or where none other is known
  kElsewhere,  ///< on another console, the one the input is typed at
};

/// What standard input comes through, where it is not typed at the console whose stops
/// are followed.
enum class Input {
  kOther,  ///< a file, another console, or nothing a break cuts an answer in
  /// a pipe, through which what is typed at the console may come (as `cat | faro` makes
  /// it): a break cuts an answer begun there, as it cuts one typed at the console
  kPipe,
};

/// The stops and resumes of the program at the console that shows its text, as that
/// console's job control makes them.
class JobControl {
 public:
  virtual ~JobControl() = default;
  /// How many times the program has been stopped at its console and then resumed in its
  /// foreground: each time the console threw away the line being typed, and the shell left
  /// the cursor on a fresh line.
  virtual unsigned resumes() const = 0;
  /// How many times Ctrl-Z typed at the console stopped nothing, as in a process group that
  /// no shell controls, but the console still threw away the line being typed, leaving the
  /// cursor after its echo of the key.
  virtual unsigned flushes() const = 0;
  /// Whether the program runs in the console's foreground, where what it writes is shown
  /// on the line that a break left; true where the console does not tell.
  virtual bool in_foreground() const = 0;
};

/// What a console shows of the text typed at it.
enum class Echo {
  kNothing,    ///< nothing: the input is not a console, or its echo is off
  kLineFeeds,  ///< only the line feeds
  /// everything: a line feed as a line end
  kEverything,
  /// everything, every control key as a caret pair such as ^J that leaves the cursor on
  /// its line, as a console that hands over keys as typed echoes them when Enter gives a
  /// carriage return of its own
  kCaretControls,
};

/// What the keyboard of a console tells of the text typed at it.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// How many typed bytes wait to be read: typed before now, and so echoed before anything
  /// shown from now on.
  virtual std::size_t typed_ahead() const = 0;
  /// What the console echoes of the text typed at it.
  virtual Echo echo() const = 0;
  /// Whether the console hands over each key as it is typed, rather than whole lines.
  virtual bool keys_as_typed() const = 0;
  /// Whether the console's echo of a line feed also brings the cursor back to the start
  /// of the line, as a console that turns each line feed it writes into CR LF does.
  virtual bool line_feed_returns() const = 0;
  /// Throws away what is typed and not read yet, after a break in the console's
  /// foreground: whatever sent the break and whatever the console's mode kept, the answer
  /// is then what is typed after the question asked again.
  virtual void discard_typed() const = 0;
};

}  // namespace faro

#endif  // FARO_BYTE_CHANNEL_H_
