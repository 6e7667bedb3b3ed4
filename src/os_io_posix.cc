// The POSIX side of os_io.h: file descriptors, consoles, and the console's character set
// as the locale names it.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <span>
#include <string_view>

#include "iconv_text.h"
#include "os_io.h"

namespace faro {

namespace {

/// What iconv_open returns when it cannot convert; also "no conversion" below.
// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own value for failure.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

/// Whether a call failed only because its descriptor is non-blocking and not ready.
bool would_block() {
#if EWOULDBLOCK == EAGAIN
  return errno == EAGAIN;
#else
  return errno == EAGAIN || errno == EWOULDBLOCK;
#endif
}

/// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), or a signal interrupts the
/// wait: either way the caller tries again. A descriptor that another program left
/// non-blocking answers EAGAIN instead of waiting; this is the wait it skipped. Returns
/// false, with errno set, if the wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, -1) >= 0 || errno == EINTR;
}

/// Whether `converter` converts all of `in`, and into `expected` when that is given; iconv
/// succeeds only once it has converted all.
bool converts(iconv_t converter, std::string_view in, std::string_view expected) {
  char buffer[256];
  char* in_at = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_at = buffer;
  std::size_t out_left = sizeof buffer;
  const bool converted =
      ::iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return converted &&
         (expected.empty() || std::string_view(buffer, sizeof buffer - out_left) == expected);
}

/// The conversion from Shift_JIS to the console's character set, which the locale names,
/// as console programs take it, once the locale's character type is set from the
/// environment; kNoConversion when the console gets the bytes as they are.
/// That is so for Shift_JIS itself, and for a set that lacks any character of `texts`
/// (ASCII in the C locale, Latin-1, Big5 without some kanji), where converting could not
/// make them all readable and would mix two encodings on one console. Every set converted
/// to must also keep ASCII as it is, which lets ASCII lines go out unconverted.
iconv_t open_console_converter(std::span<const std::string_view> texts) {
  // A locale that the environment names but the system lacks leaves the C locale's ASCII.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return kNoConversion;
  const char* const codeset = ::nl_langinfo(CODESET);
  if (::strcasecmp(codeset, "SHIFT_JIS") == 0 || ::strcasecmp(codeset, "WINDOWS-31J") == 0) {
    return kNoConversion;
  }
  const iconv_t converter = ::iconv_open(codeset, "CP932");
  if (converter == kNoConversion) return converter;
  bool all = converts(converter, " 0123456789\r\n", " 0123456789\r\n");
  for (const std::string_view text : texts) all = all && converts(converter, text, {});
  if (!all) {
    ::iconv_close(converter);
    return kNoConversion;
  }
  return converter;
}

/// The block that suits `fd`, the `device`: kPosixPipeBlock for a pipe or a socket,
/// kPipeBlock for a console, kFileBlock for the rest that can be written, a regular file or
/// a device.
std::size_t block_size_of(int fd, Device device) {
  struct stat status {};
  if (device == Device::kConsole || ::fstat(fd, &status) != 0) return ByteSink::kPipeBlock;
  const bool pipe_or_socket = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  return pipe_or_socket ? FdSink::kPosixPipeBlock : FdSink::kFileBlock;
}

/// The bytes of converted text written at a time.
constexpr std::size_t kConvertedSize = std::size_t{16} * 1024;

/// Whether every byte of `text` is ASCII.
bool is_ascii(std::string_view text) {
  unsigned char any = 0;
  for (const char byte : text) any |= static_cast<unsigned char>(byte);
  return any < 0x80;
}

}  // namespace

ConsoleCharset::ConsoleCharset() : converter_(kNoConversion) {}

ConsoleCharset::ConsoleCharset(std::span<const std::string_view> texts)
    : converter_(open_console_converter(texts)) {}

ConsoleCharset::~ConsoleCharset() {
  if (converter_ != kNoConversion) ::iconv_close(converter_);
}

FdSink::FdSink(int fd, Device device, const ConsoleCharset& charset)
    : fd_(fd),
      device_(device),
      block_size_(block_size_of(fd, device)),
      converter_(device == Device::kConsole ? charset.converter_ : kNoConversion),
      converted_(converter_ != kNoConversion
                     ? std::make_unique_for_overwrite<char[]>(kConvertedSize)
                     : nullptr) {}

FdSink::~FdSink() = default;

bool FdSink::write_bytes(std::string_view text) {
  // The one loop that carries a write through: an interrupted write is tried again, a
  // partial one goes on from where it stopped, and a descriptor that another program left
  // non-blocking is waited for until it takes more. A write that takes nothing at all
  // would be tried again forever: it fails, as a full device does.
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      wrote_any_ = true;
    } else if (errno == EINTR) {
      began_after_signal_ |= !wrote_any_;
      continue;
    } else if (!would_block() || !wait_until_ready(fd_, POLLOUT)) {
      return false;
    }
  }
  return true;
}

bool FdSink::write_console(std::string_view text) {
  if (converter_ == kNoConversion || is_ascii(text)) return write_bytes(text);
  while (!text.empty()) {
    const std::size_t converted = convert_some(converter_, text, converted_.get(), kConvertedSize);
    if (!write_bytes({converted_.get(), converted})) return false;
  }
  return true;
}

namespace {

/// Whether the consoles `one` and `two` are one terminal. A descriptor opened as /dev/tty
/// tells /dev/tty's own device, whichever terminal it was opened to, and /dev/tty names the
/// controlling terminal of now: Linux tells the terminal itself (TIOCGDEV).
bool same_terminal(int one, int two) {
#ifdef TIOCGDEV
  unsigned int first = 0;
  unsigned int second = 0;
  return ::ioctl(one, TIOCGDEV, &first) == 0 && ::ioctl(two, TIOCGDEV, &second) == 0 &&
         first == second;
#else
  struct stat first {};
  struct stat second {};
  return ::fstat(one, &first) == 0 && ::fstat(two, &second) == 0 && first.st_rdev == second.st_rdev;
#endif
}

/// A descriptor of the program's own for the console `fd`, opened anew and non-blocking, or
/// -1 when it cannot be opened or its name opens another terminal. Non-blocking belongs to
/// the open file description: the one that the program shares with its shell stays as it
/// is.
int open_non_blocking(int fd) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  const int own = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0 || same_terminal(own, fd)) return own;
  ::close(own);
  return -1;
}

}  // namespace

FdSource::FdSource(int fd, Device device, const StopSignals& stops, TypedAt typed)
    : fd_(fd),
      device_(device),
      stops_(stops),
      // Following stops, a console is read without blocking, so that the one wait is the
      // one that lets a resume through: a stop that comes between the wait and the read,
      // when the console has thrown the line away, leaves nothing to read, and the read
      // comes back to the wait instead of waiting itself, past the resume.
      own_fd_(stops_.following() && typed == TypedAt::kTextConsole ? open_non_blocking(fd) : -1),
      read_fd_(own_fd_ >= 0 ? own_fd_ : fd) {}

FdSource::~FdSource() {
  if (own_fd_ >= 0) ::close(own_fd_);
}

Chunk FdSource::read(char* buffer, std::size_t capacity) {
  // Typed text needs no conversion: only ASCII digits are ever a number, whatever the
  // console's character set. Following stops, the wait is the only place where SIGCONT
  // comes through, so that a resume ends it at once.
  const bool following = stops_.following();
  for (;;) {
    // In the background of its own console, a read makes the console stop the program
    // (SIGTTIN) rather than wait, as job control has it: no wait before it. The wake pipe
    // is readable for a break that came at any moment since the last wait, one that came
    // before this wait began included.
    if (following && (device_ != Device::kConsole || in_foreground(fd_))) {
      pollfd entries[] = {{read_fd_, POLLIN, 0}, {stops_.wake_fd(), POLLIN, 0}};
      const int ready = ::ppoll(entries, 2, nullptr, stops_.wait_mask());
      // A break ends the read, and so does a signal that cut the wait short: the caller
      // sees from the job control's counts whether a break came.
      if ((ready > 0 && entries[1].revents != 0) || (ready < 0 && errno == EINTR)) {
        stops_.take_wake();
        return {Read::kBreak};
      }
      if (ready < 0) return {Read::kError};
    }
    const ssize_t count = ::read(read_fd_, buffer, capacity);
    if (count > 0) return {Read::kBytes, static_cast<std::size_t>(count)};
    if (count == 0) return {Read::kEnd};
    // Following stops, a signal that cuts the read short is one of the stop signals or
    // SIGCONT: the caller sees from their counts whether a break came.
    if (errno == EINTR) {
      if (following) return {Read::kBreak};
      continue;
    }
    if (!would_block() || (!following && !wait_until_ready(fd_, POLLIN))) return {Read::kError};
  }
}

std::size_t FdSource::typed_ahead() const {
  // In canonical mode the console counts only the lines that are complete: a line still
  // being typed is finished, and its line feed echoed, after any output written now.
  // Only input typed at a console is asked.
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) return 0;
  return static_cast<std::size_t>(waiting);
}

Echo FdSource::echo() const {
  // Anything but a console has no modes: tcgetattr fails.
  termios modes{};
  if (::tcgetattr(fd_, &modes) != 0) return Echo::kNothing;
  // Handing over keys as typed, a console echoes control keys as caret pairs, but the line
  // feed that Enter's carriage return is made into as a line end.
  if ((modes.c_lflag & (ECHO | ICANON | ECHOCTL)) == (ECHO | ECHOCTL) &&
      (modes.c_iflag & ICRNL) == 0) {
    return Echo::kCaretControls;
  }
  if ((modes.c_lflag & ECHO) != 0) return Echo::kEverything;
  if ((modes.c_lflag & (ICANON | ECHONL)) == (ICANON | ECHONL)) return Echo::kLineFeeds;
  return Echo::kNothing;
}

void FdSource::discard_typed() const { static_cast<void>(::tcflush(read_fd_, TCIFLUSH)); }

bool FdSource::keys_as_typed() const {
  termios modes{};
  return ::tcgetattr(fd_, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
}

bool FdSource::line_feed_returns() const {
  termios modes{};
  return ::tcgetattr(fd_, &modes) != 0 || (modes.c_oflag & (OPOST | ONLCR)) == (OPOST | ONLCR);
}

void use_binary_streams() {}

Device device_of(int fd) { return ::isatty(fd) == 1 ? Device::kConsole : Device::kOther; }

Input input_of(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode) ? Input::kPipe : Input::kOther;
}

bool same_console(int fd, int console) {
  struct stat one {};
  struct stat two {};
  if (::fstat(fd, &one) != 0 || ::fstat(console, &two) != 0) return false;
  // One console has two names: its own device (/dev/pts/N) and, for the processes it
  // controls, /dev/tty. Only the controlling terminal tells its session to either; the
  // master side of another session's terminal tells that session.
  const pid_t session = ::tcgetsid(fd);
  return one.st_rdev == two.st_rdev || (session != -1 && session == ::tcgetsid(console));
}

}  // namespace faro
