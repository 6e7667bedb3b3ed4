// The operating system's standard streams: the program's only contact with the system.
#ifndef FARO_OS_IO_H_
#define FARO_OS_IO_H_

#include "text_stream.h"

namespace faro {

/// The file descriptors of the standard streams.
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

/// Writes to a file descriptor, retrying partial and interrupted writes.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* data, std::size_t size) override;

 private:
  int fd_;
};

/// Reads from a file descriptor, retrying interrupted reads.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buffer, std::size_t capacity) override;

 private:
  int fd_;
};

// The calls below are the only ones that differ between platforms: os_io_posix.cc and
// os_io_windows.cc each implement them, and the build compiles one of the two.

/// Writes some of `size` bytes to `fd`; returns the count written, or -1 with errno set.
std::ptrdiff_t write_some(int fd, const char* data, std::size_t size);

/// Reads at most `capacity` bytes from `fd`; returns the count read, 0 at the end of the
/// input, or -1 with errno set.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity);

/// Makes the standard streams pass bytes through unchanged, so that the text streams' own
/// line-end translation is the only one.
void use_binary_streams();

/// Whether `fd` is a console (a terminal), not a file, a pipe or a device.
bool is_console(int fd);

}  // namespace faro

#endif  // FARO_OS_IO_H_
