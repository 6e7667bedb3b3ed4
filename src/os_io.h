// The operating system's standard streams: the program's only contact with the system.
#ifndef FARO_OS_IO_H_
#define FARO_OS_IO_H_

#include "text_stream.h"

namespace faro {

/// The file descriptors of the standard streams.
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

/// Writes to a file descriptor, retrying partial and interrupted writes. A file, a pipe or a
/// device gets the bytes as they are; a console gets the Shift_JIS text as it can show it,
/// in whole characters: a lead byte that ends one write waits for the next.
class FdSink : public ByteSink {
 public:
  /// Decides here, once, whether `fd` is a console.
  explicit FdSink(int fd);
  bool write(const char* data, std::size_t size) override;
  /// Whether `fd` is a console.
  bool console() const { return console_; }

 private:
  int fd_;
  bool console_;
  /// A lead byte that ended the last write to the console, or 0.
  char held_ = 0;
};

/// Reads from a file descriptor, retrying interrupted reads. A console's typed text comes
/// as the code page 932 bytes that a console of that code page would deliver.
class FdSource : public ByteSource {
 public:
  /// Decides here, once, whether `fd` is a console.
  explicit FdSource(int fd);
  std::ptrdiff_t read(char* buffer, std::size_t capacity) override;
  std::size_t typed_ahead() const override;
  Echo echo() const override;
  /// Whether `fd` is a console.
  bool console() const { return console_; }

 private:
  int fd_;
  bool console_;
};

/// Writes all `size` bytes to `fd`, retrying partial and interrupted writes; returns false
/// if any of them could not be written.
bool write_all(int fd, const char* data, std::size_t size);

// The calls below are the only ones that differ between platforms: os_io_posix.cc and
// os_io_windows.cc each implement them, and the build compiles one of the two.

/// Writes some of `size` bytes to `fd`; returns the count written, or -1 with errno set.
std::ptrdiff_t write_some(int fd, const char* data, std::size_t size);

/// Reads at most `capacity` bytes from `fd`; returns the count read, 0 at the end of the
/// input, or -1 with errno set.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity);

/// Writes whole characters of Shift_JIS `text` to the console `fd`, converted to what the
/// console shows where it takes another character set. Returns false if the text could not
/// be written.
bool write_console(int fd, const char* text, std::size_t size);

/// Reads typed text from the console `fd` as code page 932 bytes, at most `capacity` of
/// them; returns the count read, 0 at the end of the input, or -1 with errno set.
std::ptrdiff_t read_console(int fd, char* buffer, std::size_t capacity);

/// Makes the standard streams pass bytes through unchanged, so that the text streams' own
/// line-end translation is the only one.
void use_binary_streams();

/// Whether `fd` is a console (a terminal), not a file, a pipe or a device.
bool is_console(int fd);

/// Whether `fd` and `other` are both the same console.
bool same_console(int fd, int other);

/// How many bytes typed at the console `fd` wait to be read, typed before now: on a
/// console that echoes typed text as it takes it, those were echoed before any output
/// that comes after this call.
std::size_t typed_ahead(int fd);

/// What the console `fd` echoes of the text typed at it.
Echo console_echo(int fd);

}  // namespace faro

#endif  // FARO_OS_IO_H_
