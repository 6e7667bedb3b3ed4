// The raw byte channels at the bottom of the streams: where output bytes go, where input
// bytes come from, and what a console's keyboard tells of the text typed at it. Nothing
// here includes any other piece.
#ifndef FARO_BYTE_CHANNEL_H_
#define FARO_BYTE_CHANNEL_H_

#include <cstddef>

namespace faro {

/// Where raw output bytes go: a file descriptor, or memory in tests.
class ByteSink {
 public:
  /// A quarter of a Linux pipe's 64 KiB: a block that a pipe's reader empties while the
  /// next one is filled, and the smallest block a stream collects.
  static constexpr std::size_t kPipeBlock = std::size_t{16} * 1024;

  virtual ~ByteSink() = default;
  /// Writes all `size` bytes of `data`; returns false if any of them could not be written.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// The size of the blocks that this sink takes best, at least kPipeBlock.
  virtual std::size_t block_size() const { return kPipeBlock; }
};

/// Where raw input bytes come from: a file descriptor, or memory in tests.
class ByteSource {
 public:
  /// What read() returns when a stop and a resume of the program cut its wait short.
  static constexpr std::ptrdiff_t kResumed = -2;

  virtual ~ByteSource() = default;
  /// Waits for input and reads at most `capacity` bytes of it into `buffer`. Returns the
  /// count read, 0 at end of input, -1 on a read error, or kResumed.
  virtual std::ptrdiff_t read(char* buffer, std::size_t capacity) = 0;
};

/// What a console shows of the text typed at it.
enum class Echo {
  kNothing,    ///< nothing: the input is not a console, or its echo is off
  kLineFeeds,  ///< only the line feeds
  kEverything,
  /// everything, a line feed as the caret pair ^J that leaves the cursor on its line, as a
  /// console echoes control keys when it hands over keys as typed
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
};

}  // namespace faro

#endif  // FARO_BYTE_CHANNEL_H_
