/*
 * Carries each write through to a descriptor and retries calls that a signal interrupts; a console
 * gets whole Shift_JIS characters, a split one's lead byte waiting in held_ between writes.
 */
#include "os_io.h"

#include <cerrno>

#include "shift_jis.h"

namespace faro {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const std::ptrdiff_t written = write_some(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

FdSink::FdSink(int fd) : fd_(fd), console_(is_console(fd)) {}

bool FdSink::write(const char* data, std::size_t size) {
  if (!console_) return write_all(fd_, data, size);
  // An empty write leaves a held byte waiting: the code below reads *data to complete it.
  if (size == 0) return true;
  // Finish the character whose lead byte the last write held back.
  if (held_ != 0) {
    // With 0x83 held and 0x4a first in `data`, the pair 83 4a goes out together.
    const char pair[] = {held_, *data};
    held_ = 0;
    if (!write_console(fd_, pair, sizeof pair)) return false;
    ++data;
    --size;
  }
  const std::size_t whole = whole_characters(data, size);
  if (whole < size) held_ = data[whole];
  return write_console(fd_, data, whole);
}

FdSource::FdSource(int fd) : fd_(fd), console_(is_console(fd)) {}

std::size_t FdSource::typed_ahead() const { return console_ ? faro::typed_ahead(fd_) : 0; }

Echo FdSource::echo() const { return console_ ? console_echo(fd_) : Echo::kNothing; }

std::ptrdiff_t FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const std::ptrdiff_t count =
        console_ ? read_console(fd_, buffer, capacity) : read_some(fd_, buffer, capacity);
    // Only an interrupted read repeats; a count of 0 is returned like any other.
    if (count >= 0 || errno != EINTR) return count;
  }
}

}  // namespace faro
