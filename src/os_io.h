// The operating system's standard streams and consoles. os_io_posix.cc and
// os_io_windows.cc each implement all of this header but FdSink::write, which fd_sink.cc
// shares between them, and the build compiles one of the two; none calls anything above it.
#ifndef FARO_OS_IO_H_
#define FARO_OS_IO_H_

#ifndef _WIN32
#include <iconv.h>
#endif

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "byte_channel.h"
#include "shift_jis.h"
#include "stop_signals.h"

namespace faro {

/// The file descriptors of the standard streams.
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

/// What a descriptor is, as far as its stream is concerned.
enum class Device {
  kOther,    ///< a file, a pipe, or a device other than a console
  kConsole,  ///< a console (a terminal)
};

/// What `fd` is: the system is asked once for each stream, where the streams are opened,
/// and the answer handed to them.
Device device_of(int fd);

/// What `fd`, standard input, comes through: a pipe or something else. On Windows, where no
/// break ever cuts an answer, always something else.
Input input_of(int fd);

/// How the process's consoles show faro's Shift_JIS text, decided once, where the standard
/// streams are opened, and handed to each FdSink on a console. On POSIX systems the locale
/// names the consoles' character set: deciding sets the locale's character type from the
/// environment, as a process does once. A Windows console shows UTF-16, whatever its code
/// page.
class ConsoleCharset {
 public:
  /// The bytes as they are, with nothing decided.
  ConsoleCharset();
  /// Decides from the locale; text is converted only into a character set that can show
  /// every one of `texts`.
  explicit ConsoleCharset(std::span<const std::string_view> texts);
  ~ConsoleCharset();
  ConsoleCharset(const ConsoleCharset&) = delete;
  ConsoleCharset& operator=(const ConsoleCharset&) = delete;

 private:
  friend class FdSink;
#ifndef _WIN32
  /// The conversion from Shift_JIS into the consoles' character set, shared by every sink
  /// that is given this, or kNoConversion when they take the bytes as they are.
  iconv_t converter_;
#endif
};

/// Writes to a file descriptor, all of every write: partial writes are carried on, and on
/// POSIX systems interrupted ones too, and a descriptor left non-blocking is waited for. A
/// file, a pipe or a device gets the bytes as they are; a console gets the Shift_JIS text
/// as it can show it, in whole characters.
class FdSink : public ByteSink {
 public:
  /// The block for a regular file or a device: large, so that long runs take few system
  /// calls. A console gets each message at once whatever the block.
  static constexpr std::size_t kFileBlock = std::size_t{256} * 1024;
  /// The block for a pipe or a socket on a POSIX system: a Linux pipe's whole 64 KiB, so
  /// that a reader on the writer's CPU runs once a pipeful, as it does behind cat. With
  /// kPipeBlock, bench/run.py's "0 × 30000000" into a pipe that cat empties took 1.60
  /// times cat's time instead of 1.04 with both on one CPU, and 0.83 instead of 0.85 with
  /// the reader on another; "1000 × 100000" 1.23 instead of 0.88, and 0.90 instead of 0.88,
  /// on an AMD EPYC of family 25, model 1 (Zen 3), under KVM. A Windows pipe keeps
  /// kPipeBlock.
  static constexpr std::size_t kPosixPipeBlock = std::size_t{64} * 1024;

  /// Writes to `fd`, the `device`, in the blocks that suit its kind of file; a console
  /// gets the text as `charset`, which outlives this, says.
  FdSink(int fd, Device device, const ConsoleCharset& charset);
  ~FdSink() override;
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  /// Writes the bytes to a file or a pipe as they are, and to a console in whole
  /// characters.
  bool write(const char* data, std::size_t size) override;
  std::size_t block_size() const override { return block_size_; }
  bool began_after_signal() const override { return began_after_signal_; }

 private:
  /// Writes all of `text`, whatever it holds, to the descriptor as it stands.
  bool write_bytes(std::string_view text);
  /// Writes `text`, whole characters only, to the console as it can show them.
  bool write_console(std::string_view text);

  int fd_;
  Device device_;
  std::size_t block_size_;
  /// A lead byte that ended the last write to the console, until its trail byte comes.
  HeldLeadByte held_;
  /// Whether the write under way has put out any byte yet, and whether a signal had
  /// interrupted it before its first byte; no signal interrupts a write on Windows.
  bool wrote_any_ = false;
  bool began_after_signal_ = false;
#ifdef _WIN32
  /// The console's text on its way out as UTF-16: a heap block, made for a console only.
  std::unique_ptr<wchar_t[]> wide_;
#else
  /// The conversion from Shift_JIS to the console's character set, or kNoConversion when
  /// the console takes the bytes as they are: the ConsoleCharset's, not this sink's own.
  iconv_t converter_;
  /// The converted text on its way out: a heap block, made only when there is a conversion.
  std::unique_ptr<char[]> converted_;
#endif
};

/// Where a source's bytes are typed: at the console that shows the program's text, or not.
enum class TypedAt {
  kElsewhere,    ///< a pipe, a file, or a console that does not show the program's text
  kTextConsole,  ///< the console that shows the program's text
};

/// Reads from a file descriptor. On POSIX systems interrupted reads are tried again, and a
/// descriptor left non-blocking is waited for. On Windows a console's typed text comes as
/// the code page 932 bytes that a console of that code page would deliver; elsewhere as
/// the terminal hands it over.
///
/// On POSIX systems, when `stops` follow the program's stops at the console that shows its
/// text, its wait for input is the one that lets a resume through and polls their wake
/// pipe, and a break that came since the last wait, or comes while it reads, ends the read
/// as Read::kBreak.
class FdSource : public ByteSource, public Keyboard {
 public:
  /// Reads `fd`, the `device`. `stops`, which outlive this, follow the stops at the console
  /// that shows the program's text, or nothing; `typed` says whether `fd` is typed there.
  FdSource(int fd, Device device, const StopSignals& stops, TypedAt typed);
  ~FdSource() override;
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  Chunk read(char* buffer, std::size_t capacity) override;
  std::size_t typed_ahead() const override;
  Echo echo() const override;
  bool keys_as_typed() const override;
  bool line_feed_returns() const override;
  void discard_typed() const override;

 private:
  int fd_;
  Device device_;
#ifdef _WIN32
  /// The typed text as UTF-16: a heap block, made for a console only.
  std::unique_ptr<wchar_t[]> wide_;
#else
  /// The stop signals that the wait lets through when they follow the stops.
  const StopSignals& stops_;
  /// The program's own non-blocking descriptor of the console `fd_`, when it is typed at
  /// the console whose stops are followed and could open one, or -1.
  int own_fd_;
  /// The descriptor read: own_fd_ when there is one, else fd_.
  int read_fd_;
#endif
};

/// Makes the standard streams pass bytes through unchanged, so that the text streams' own
/// line-end translation is the only one.
void use_binary_streams();

/// Whether `fd`, a console, is the console `console`, under whatever name: the same device,
/// or the terminal of one and the same session.
bool same_console(int fd, int console);

}  // namespace faro

#endif  // FARO_OS_IO_H_
