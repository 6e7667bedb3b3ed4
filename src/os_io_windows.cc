// The Windows side of os_io.h: CRT file descriptors, and consoles written and read as
// UTF-16 so that their own code page plays no part.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "claims.h"
#include "os_io.h"

namespace faro {

namespace {

/// The most bytes handed to one _read or _write call, whose count is an unsigned int.
constexpr std::size_t kMaxChunk = 1U << 30;

unsigned chunk_of(std::size_t size) { return static_cast<unsigned>(std::min(size, kMaxChunk)); }

/// The code page of faro's text: Shift_JIS.
constexpr UINT kCodePage = 932;

/// The UTF-16 units of text on its way to or from the console, at a time.
constexpr std::size_t kWideUnits = 8192;

/// A heap block for UTF-16 text, for a console.
std::unique_ptr<wchar_t[]> wide_block(Device device) {
  return device == Device::kConsole ? std::make_unique_for_overwrite<wchar_t[]>(kWideUnits)
                                    : nullptr;
}

/// What a read that returned `count`, as _read does, brought.
Chunk chunk_of_count(int count) {
  if (count > 0) return {Read::kBytes, static_cast<std::size_t>(count)};
  return {count == 0 ? Read::kEnd : Read::kError};
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

/// The block that suits `fd`, the `device`: kFileBlock for a file on disk or a device other
/// than a console (NUL), kPipeBlock for a pipe or a console.
std::size_t block_size_of(int fd, Device device) {
  const DWORD type = ::GetFileType(handle_of(fd));
  const bool file_or_device =
      type == FILE_TYPE_DISK || (type == FILE_TYPE_CHAR && device != Device::kConsole);
  return file_or_device ? FdSink::kFileBlock : ByteSink::kPipeBlock;
}

}  // namespace

// A console shows UTF-16, and so every text: nothing is decided.
ConsoleCharset::ConsoleCharset() = default;

ConsoleCharset::ConsoleCharset(std::span<const std::string_view> /*texts*/) {}

ConsoleCharset::~ConsoleCharset() = default;

FdSink::FdSink(int fd, Device device, const ConsoleCharset& /*charset*/)
    : fd_(fd), device_(device), block_size_(block_size_of(fd, device)), wide_(wide_block(device)) {}

FdSink::~FdSink() = default;

bool FdSink::write_bytes(std::string_view text) {
  // The one loop that carries a write through: a partial write goes on from where it
  // stopped; no signal interrupts one on Windows. A write that takes nothing at all would
  // be tried again forever: it fails, as a full device does.
  while (!text.empty()) {
    const int written = ::_write(fd_, text.data(), chunk_of(text.size()));
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool FdSink::write_console(std::string_view text) {
  // The console shows UTF-16 the same whatever its code page, so the text goes out as
  // UTF-16, a piece at a time. Every byte becomes at most one UTF-16 unit, and each piece
  // ends between two characters.
  const HANDLE console = handle_of(fd_);
  while (!text.empty()) {
    // A piece is all of the text when it fits, as faro's every write to a console does,
    // and otherwise as much of it as fits and ends between two characters.
    const std::size_t piece = whole_characters(text.data(), std::min(text.size(), kWideUnits));
    // Without flags, a conversion with room for every byte fails only for an empty piece,
    // and no piece is empty.
    const int units = ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(piece),
                                            wide_.get(), static_cast<int>(kWideUnits));
    if (NEVER(units <= 0)) return false;
    for (DWORD done = 0; done < static_cast<DWORD>(units);) {
      DWORD written = 0;
      if (!::WriteConsoleW(console, wide_.get() + done, static_cast<DWORD>(units) - done, &written,
                           nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    text.remove_prefix(piece);
  }
  return true;
}

FdSource::FdSource(int fd, Device device, const StopSignals& /*stops*/, TypedAt /*typed*/)
    : fd_(fd), device_(device), wide_(wide_block(device)) {}

FdSource::~FdSource() = default;

Chunk FdSource::read(char* buffer, std::size_t capacity) {
  // The C runtime reads a pipe whose writer has gone as the end of the input, and no
  // signal interrupts a read on Windows: a read never ends at a break.
  if (device_ != Device::kConsole) return chunk_of_count(::_read(fd_, buffer, chunk_of(capacity)));
  // Read what was typed as UTF-16, so that the console's own code page plays no part, and
  // hand it on as code page 932 bytes, as a console of that code page delivers it. A
  // character that code page 932 lacks becomes its default character "?", never a digit
  // by a best-fit mapping. Each UTF-16 unit becomes at most two bytes.
  const std::size_t units = std::min(capacity / 2, kWideUnits);
  DWORD count = 0;
  if (!::ReadConsoleW(handle_of(fd_), wide_.get(), static_cast<DWORD>(units), &count, nullptr)) {
    errno = EIO;
    return {Read::kError};
  }
  if (count == 0) return {Read::kEnd};
  const int bytes =
      ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide_.get(), static_cast<int>(count),
                            buffer, static_cast<int>(capacity), nullptr, nullptr);
  // Room for two bytes a unit: the conversion of what was read never runs short of it.
  if (NEVER(bytes <= 0)) return {Read::kError};
  return {Read::kBytes, static_cast<std::size_t>(bytes)};
}

std::size_t FdSource::typed_ahead() const {
  // The console echoes a typed line only as ReadConsoleW takes it, after any output
  // written before the read: no typed text has been echoed ahead of it.
  return 0;
}

Echo FdSource::echo() const {
  // Anything but a console has no mode: GetConsoleMode fails.
  DWORD mode = 0;
  if (!::GetConsoleMode(handle_of(fd_), &mode)) return Echo::kNothing;
  return (mode & ENABLE_ECHO_INPUT) != 0 ? Echo::kEverything : Echo::kNothing;
}

bool FdSource::line_feed_returns() const {
  // A Windows console echoes Enter as CR LF.
  return true;
}

void FdSource::discard_typed() const {
  // A console program on Windows is never stopped: no break comes, and what is typed is
  // the answer.
}

bool FdSource::keys_as_typed() const {
  DWORD mode = 0;
  return ::GetConsoleMode(handle_of(fd_), &mode) && (mode & ENABLE_LINE_INPUT) == 0;
}

void use_binary_streams() {
  ::_setmode(kStdin, _O_BINARY);
  ::_setmode(kStdout, _O_BINARY);
  ::_setmode(kStderr, _O_BINARY);
}

Device device_of(int fd) {
  // _isatty also says yes for other character devices such as NUL; only a handle that
  // answers GetConsoleMode is a console. No handle, or an invalid one, answers nothing.
  DWORD mode = 0;
  return ::GetConsoleMode(handle_of(fd), &mode) != 0 ? Device::kConsole : Device::kOther;
}

Input input_of(int /*fd*/) { return Input::kOther; }

bool same_console(int /*fd*/, int /*console*/) {
  // A process has one console at most: a handle that is a console is it.
  return true;
}

}  // namespace faro
