// In-memory streams, doubles of a console's keyboard and job control, descriptors closed at
// a test's end, and Shift_JIS decoding for the unit tests and the fuzz target.
#ifndef FARO_TEST_SUPPORT_H_
#define FARO_TEST_SUPPORT_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_stream.h"

namespace faro::testing {

/// A file descriptor that is closed when the test ends.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

/// Collects everything written to it; can be told to fail once it holds `capacity` bytes.
class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::size_t capacity = std::string::npos) : capacity_(capacity) {}
  bool write(const char* data, std::size_t size) override;
  std::size_t block_size() const override { return block; }

  /// The block size this sink asks for.
  std::size_t block = ByteSink::kPipeBlock;
  /// Every byte written so far.
  std::string bytes;
  /// How many write calls arrived, failed ones included.
  int writes = 0;

 private:
  std::size_t capacity_;
};

/// Serves its chunks one read at a time, as a console hands over one typed line per read;
/// a chunk longer than the reader's buffer is served over several reads. The read after
/// the last chunk ends as `at_end` says: at the end of the input, or with a read error.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::string> chunks, Read at_end = Read::kEnd)
      : chunks_(std::move(chunks)), at_end_(at_end) {}
  Chunk read(char* buffer, std::size_t capacity) override;
  /// How many bytes have not been served yet.
  std::size_t unread() const;

 private:
  std::vector<std::string> chunks_;
  const Read at_end_;
  std::size_t chunk_ = 0;
  std::size_t offset_ = 0;
};

/// What throws away the line being typed at a console.
enum class Break {
  kResume,  ///< a stop and a resume of the program
  kFlush,   ///< Ctrl-Z that stops nothing
};

/// A console's job control whose breaks a test makes come.
class MemoryJob : public JobControl {
 public:
  unsigned resumes() const override { return resumed_; }
  unsigned flushes() const override { return flushed_; }
  bool in_foreground() const override { return foreground; }
  /// Counts one break of the kind `what`.
  void come(Break what) { ++(what == Break::kFlush ? flushed_ : resumed_); }

  /// Whether the program runs in the console's foreground.
  bool foreground = true;

 private:
  unsigned resumed_ = 0;
  unsigned flushed_ = 0;
};

/// A console's keyboard whose echo and waiting input a test sets.
class MemoryKeyboard : public Keyboard {
 public:
  /// `ahead`, when given, is the input typed at this keyboard, every byte of which was
  /// typed ahead, before any output: what it has not served yet waits to be read.
  explicit MemoryKeyboard(const MemorySource* ahead = nullptr) : ahead_(ahead) {}
  std::size_t typed_ahead() const override {
    return ahead_ != nullptr ? ahead_->unread() : waiting;
  }
  Echo echo() const override { return echoes; }
  bool keys_as_typed() const override { return key_by_key; }
  bool line_feed_returns() const override { return feeds_return; }
  void discard_typed() const override { ++discards; }

  /// How many times what was typed has been thrown away, as after a break.
  mutable unsigned discards = 0;
  /// How many typed bytes wait to be read, when no input typed ahead was given.
  std::size_t waiting = 0;
  /// What the console shows of what is typed.
  Echo echoes = Echo::kEverything;
  /// Whether the console hands over each key as it is typed.
  bool key_by_key = false;
  /// Whether the console's echo of a line feed brings the cursor to the line's start.
  bool feeds_return = true;

 private:
  const MemorySource* ahead_;
};

/// Reads from `source`, except that the read numbered `at` (from 0) is cut short by a
/// break of the kind `what` during its wait: it ends at the break, which `job` counts when
/// given, and the next read goes on with the source.
class BrokenSource : public ByteSource {
 public:
  BrokenSource(ByteSource& source, std::size_t at, MemoryJob* job = nullptr,
               Break what = Break::kResume)
      : source_(source), at_(at), job_(job), what_(what) {}
  Chunk read(char* buffer, std::size_t capacity) override;

 private:
  ByteSource& source_;
  const std::size_t at_;
  MemoryJob* const job_;
  const Break what_;
  std::size_t reads_ = 0;
};

/// Reads from `source`, recording first at each read what `console` held: what the console
/// showed while input was awaited.
class WatchedSource : public ByteSource {
 public:
  WatchedSource(ByteSource& source, const MemorySink& console)
      : source_(source), console_(console) {}
  Chunk read(char* buffer, std::size_t capacity) override {
    shown.push_back(console_.bytes);
    return source_.read(buffer, capacity);
  }

  /// What the console held at each read.
  std::vector<std::string> shown;

 private:
  ByteSource& source_;
  const MemorySink& console_;
};

/// Runs `work` and waits for it at most `limit`; if it has not finished by then, reports
/// `what` and aborts the whole test program, so a run that never ends fails fast instead of
/// hanging the test run.
void within_deadline(const char* what, const std::function<void()>& work,
                     std::chrono::seconds limit = std::chrono::seconds(30));

/// Reads all that `in` still yields. A stream that has not ended after a megabyte never
/// will: that is reported and aborts the test program, as within_deadline() does.
std::string read_all(TextInput& in);

/// Decodes Shift_JIS (code page 932) text to UTF-8, with iconv or on Windows with the
/// system's own table; CR LF stays as it is.
std::string from_cp932(std::string_view text);

#ifndef _WIN32
/// `text` converted by iconv from `from` to `to`, every byte of it, or nothing when iconv
/// refuses any of it.
std::optional<std::string> iconv_converted(std::string_view text, const char* to,
                                           const char* from = "CP932");
#endif

/// `text` as a text stream writes it: each "\n" as CR LF.
std::string with_crlf(std::string_view text);

/// Formats `cards` as a listing line with snprintf's "%4d" and ends it with CR LF.
std::string listing(const std::vector<int>& cards);

/// The cards 1 to `n` in order.
std::vector<int> fresh_deck(int n);

/// The perfect out-shuffle of `cards`: the top packet, the larger one for an odd count,
/// takes the even places.
std::vector<int> out_shuffled(const std::vector<int>& cards);

/// The heading line of the shuffle numbered `number`, decoded to UTF-8, with CR LF.
std::string heading(int number);

/// The text of one cycle with `cards` cards and `shuffles` shuffles, decoded to UTF-8 with
/// CR LF line ends: both prompts, the starting order under its heading, and each shuffle
/// under its own. The next cycle's prompt is not part of it.
std::string cycle(int cards, int shuffles);

}  // namespace faro::testing

#endif  // FARO_TEST_SUPPORT_H_
