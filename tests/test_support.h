// In-memory streams, descriptors closed at a test's end, and Shift_JIS decoding for the
// unit tests and the fuzz target.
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
/// a chunk longer than the reader's buffer is served over several reads. Before each read
/// it records what the sink held, to show what the console showed while input was awaited.
/// It stands for the console's keyboard and its job control as well.
class MemorySource : public ByteSource, public Keyboard, public JobControl {
 public:
  explicit MemorySource(std::vector<std::string> chunks, const MemorySink* console = nullptr)
      : chunks_(std::move(chunks)), console_(console) {}
  Chunk read(char* buffer, std::size_t capacity) override;
  /// The bytes not read yet when `typed_ahead_all` is set, else 0.
  std::size_t typed_ahead() const override;
  Echo echo() const override { return echoes; }
  bool keys_as_typed() const override { return key_by_key; }
  bool line_feed_returns() const override { return feeds_return; }
  unsigned resumes() const override { return resumed; }
  unsigned flushes() const override { return flushed; }
  bool in_foreground() const override { return foreground; }

  /// Makes the read after the last chunk fail instead of reporting the end.
  bool fail_at_end = false;
  /// The read, counted from 0, during whose wait the program is stopped and resumed: that
  /// read ends at the break, and the next one serves the chunk.
  std::size_t resume_at = std::string::npos;
  /// How many times the program has been resumed after a stop; a test may count one up
  /// while output is written.
  unsigned resumed = 0;
  /// How many times Ctrl-Z has thrown away the line being typed without stopping the
  /// program; a test may count one up.
  unsigned flushed = 0;
  /// Whether the program runs in the console's foreground.
  bool foreground = true;
  /// Whether what comes at `resume_at` is Ctrl-Z that stops nothing, not a stop and a
  /// resume.
  bool flush_at_resume = false;
  /// Whether the console's echo of a line feed brings the cursor to the line's start.
  bool feeds_return = true;
  /// What the console that this input is typed at shows of it.
  Echo echoes = Echo::kNothing;
  /// Whether the console hands over each key as it is typed.
  bool key_by_key = false;
  /// Whether every chunk was typed ahead, before any output, rather than each one after
  /// the output before its read.
  bool typed_ahead_all = false;
  /// What the sink held at each read, when a sink was given.
  std::vector<std::string> shown;

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t offset_ = 0;
  std::size_t reads_ = 0;
  const MemorySink* console_;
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
