#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string_view>

#include "iconv_text.h"
#include "messages.h"
#include "os_io.h"

namespace faro {

namespace {

/// Waits until `fd` is ready for `events` (POLLIN or POLLOUT). A descriptor that another
/// program left non-blocking answers EAGAIN instead of waiting; this is the wait it skipped.
/// Returns false, with errno set, if the wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

/// Whether a call failed only because its descriptor is non-blocking and not ready.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

/// What iconv_open returns when it cannot convert; also "no conversion" below.
// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own value for failure.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

/// Whether `converter` converts all of `in`, and into `expected` when that is given.
bool convert(iconv_t converter, std::string_view in, std::string_view expected) {
  char buffer[256];
  char* in_at = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_at = buffer;
  std::size_t out_left = sizeof buffer;
  const bool converted =
      ::iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return converted && in_left == 0 &&
         (expected.empty() || std::string_view(buffer, sizeof buffer - out_left) == expected);
}

/// The converter from Shift_JIS to the terminal's character set, which the locale names,
/// as terminal programs take it; kNoConverter when the terminal gets the bytes as they are.
/// That is so for Shift_JIS itself, and for a set that lacks any character of faro's texts
/// (ASCII in the C locale, Latin-1, Big5 without some kanji), where converting could not
/// make them all readable and would mix two encodings on one screen. Every set converted
/// to must also keep ASCII as it is, which lets ASCII lines go out unconverted.
iconv_t open_terminal_converter() {
  // A locale that the environment names but the system lacks leaves the C locale's ASCII.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return kNoConverter;
  const char* const codeset = ::nl_langinfo(CODESET);
  if (::strcasecmp(codeset, "SHIFT_JIS") == 0 || ::strcasecmp(codeset, "CP932") == 0) {
    return kNoConverter;
  }
  const iconv_t converter = ::iconv_open(codeset, "CP932");
  if (converter == kNoConverter) return converter;
  // Every text faro writes must convert, and ASCII must stay as it is.
  bool converts = convert(converter, " 0123456789\r\n", " 0123456789\r\n");
  for (const std::string_view message : kAllMessages) {
    converts = converts && convert(converter, message, {});
  }
  if (!converts) {
    ::iconv_close(converter);
    return kNoConverter;
  }
  return converter;
}

/// Whether every byte of `text` is ASCII; a loop the compiler vectorizes.
bool is_ascii(const char* text, std::size_t size) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < size; ++i) any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

}  // namespace

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  for (;;) {
    const std::ptrdiff_t written = ::write(fd, data, size);
    if (written >= 0 || !would_block()) return written;
    if (!wait_until_ready(fd, POLLOUT)) return -1;
  }
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const std::ptrdiff_t count = ::read(fd, buffer, capacity);
    if (count >= 0 || !would_block()) return count;
    if (!wait_until_ready(fd, POLLIN)) return -1;
  }
}

bool write_console(int fd, const char* text, std::size_t size) {
  static const iconv_t converter = open_terminal_converter();
  if (converter == kNoConverter || is_ascii(text, size)) return write_all(fd, text, size);

  // Convert into a buffer and write it out whenever it fills.
  static char buffer[16 * 1024];
  std::string_view rest(text, size);
  while (!rest.empty()) {
    const std::size_t converted = convert_some(converter, rest, buffer, sizeof buffer);
    if (!write_all(fd, buffer, converted)) return false;
  }
  return true;
}

std::ptrdiff_t read_console(int fd, char* buffer, std::size_t capacity) {
  // Only ASCII digits are ever a number, whatever the terminal's character set, so typed
  // text needs no conversion.
  return read_some(fd, buffer, capacity);
}

void use_binary_streams() {}

bool is_console(int fd) { return ::isatty(fd) == 1; }

bool same_console(int fd, int other) {
  struct stat one {};
  struct stat two {};
  return is_console(fd) && is_console(other) && ::fstat(fd, &one) == 0 &&
         ::fstat(other, &two) == 0 && one.st_rdev == two.st_rdev;
}

std::size_t typed_ahead(int fd) {
  // In canonical mode the terminal counts only the lines that are complete: a line still
  // being typed is finished, and its line feed echoed, after any output written now.
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

Echo console_echo(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return Echo::kNothing;
  if ((modes.c_lflag & ECHO) != 0) return Echo::kEverything;
  if ((modes.c_lflag & (ICANON | ECHONL)) == (ICANON | ECHONL)) return Echo::kLineFeeds;
  return Echo::kNothing;
}

}  // namespace faro
