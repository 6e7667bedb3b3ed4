#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string_view>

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
  char buffer[64];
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
/// That is so for Shift_JIS itself, and for a set that lacks Japanese (ASCII in the C
/// locale, Latin-1), where converting could not make the text readable. Every set converted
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
  // Kana and kanji (カード回目) must convert, and ASCII must stay as it is.
  if (!convert(converter, "\x83\x4a\x81\x5b\x83\x68\x89\xf1\x96\xda", {}) ||
      !convert(converter, " 1\r\n", " 1\r\n")) {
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

  // Convert into a buffer and write it out whenever it fills. A byte that cannot be
  // converted goes out as it is, so that nothing is lost.
  static char buffer[16 * 1024];
  char* in_at = const_cast<char*>(text);
  std::size_t in_left = size;
  while (in_left > 0) {
    char* out_at = buffer;
    std::size_t out_left = sizeof buffer;
    while (in_left > 0 && ::iconv(converter, &in_at, &in_left, &out_at, &out_left) ==
                              static_cast<std::size_t>(-1)) {
      if (errno == E2BIG || out_left == 0) break;
      *out_at++ = *in_at++;
      --out_left;
      --in_left;
    }
    ::iconv(converter, nullptr, nullptr, &out_at, &out_left);
    if (!write_all(fd, buffer, static_cast<std::size_t>(out_at - buffer))) return false;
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

}  // namespace faro
