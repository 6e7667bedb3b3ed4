// The operating system's standard streams: the program's only contact with the system.
// One source file a platform implements this header; the build picks which.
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

/// Makes the standard streams pass bytes through unchanged, so that the text streams' own
/// line-end translation is the only one.
void use_binary_streams();

/// Whether `fd` is a console (a terminal), not a file, a pipe or a device.
bool is_console(int fd);

}  // namespace faro

#endif  // FARO_OS_IO_H_
