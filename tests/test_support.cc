// In-memory streams and text helpers for the unit tests and the fuzz target.
#include "test_support.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include "faro_texts.h"

namespace faro::testing {

Fd::~Fd() {
  // A negative descriptor has nothing to close, so an Fd may hold the result of a failed open.
  if (fd_ < 0) return;
#ifdef _WIN32
  ::_close(fd_);
#else
  ::close(fd_);
#endif
}

bool MemorySink::write(const char* data, std::size_t size) {
  ++writes;
  // A write that would pass the capacity is refused whole: with room for 3 bytes, a write of 6
  // leaves `bytes` empty. The attempt is still counted.
  if (bytes.size() + size > capacity_) return false;
  bytes.append(data, size);
  return true;
}

Chunk MemorySource::read(char* buffer, std::size_t capacity) {
  if (chunk_ == chunks_.size()) return {at_end_};
  const std::string& chunk = chunks_[chunk_];
  const std::size_t count = std::min(capacity, chunk.size() - offset_);
  chunk.copy(buffer, count, offset_);
  offset_ += count;
  // Moving on as soon as a chunk is used up keeps `offset_` at 0 once no chunk is left, which
  // unread() needs for its subtraction.
  if (offset_ == chunk.size()) {
    ++chunk_;
    offset_ = 0;
  }
  // An empty chunk reads as the end of the input once, although the read after it serves the next
  // chunk.
  return {count > 0 ? Read::kBytes : Read::kEnd, count};
}

std::size_t MemorySource::unread() const {
  std::size_t waiting = 0;
  for (std::size_t i = chunk_; i < chunks_.size(); ++i) waiting += chunks_[i].size();
  // The total counts the current chunk whole, so its served part comes off: "12" and "3 1\n" with
  // one byte served leave 6 - 1 = 5.
  return waiting - offset_;
}

Chunk BrokenSource::read(char* buffer, std::size_t capacity) {
  // The count goes up on the broken read too, so just one read is cut short; it takes nothing from
  // the source.
  if (reads_++ != at_) return source_.read(buffer, capacity);
  if (job_ != nullptr) job_->come(what_);
  return {Read::kBreak};
}

void within_deadline(const char* what, const std::function<void()>& work,
                     std::chrono::seconds limit) {
  // The task keeps an exception thrown by `work`, and get() below throws it again in the caller's
  // thread.
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "%s: still running after %lld s\n", what,
                 static_cast<long long>(limit.count()));
    // A thread cannot be stopped from outside, and returning would leave it using locals of the
    // caller that are gone.
    std::abort();
  }
  runner.join();
  done.get();
}

#ifdef _WIN32
std::string from_cp932(std::string_view text) {
  // Windows's own code page 932 table, through UTF-16.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  const int units =
      ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
  if (units <= 0) throw std::runtime_error("not CP932 text");
  // A UTF-16 unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 for its two.
  std::string out(3 * static_cast<std::size_t>(units), '\0');
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(),
                                          static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}
#else
std::optional<std::string> iconv_converted(std::string_view text, const char* to,
                                           const char* from) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv lacks a charset");
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  // Closed before the result is judged, so that a refused text does not leak the descriptor.
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::string from_cp932(std::string_view text) {
  const std::optional<std::string> out = iconv_converted(text, "UTF-8", "CP932");
  if (!out) throw std::runtime_error("not CP932 text");
  return *out;
}
#endif

std::string read_all(TextInput& in) {
  std::string bytes;
  for (int byte = in.peek(); byte != TextInput::kEnd; byte = in.peek()) {
    bytes += static_cast<char>(byte);
    in.next();
    // Exactly 1048576 bytes still pass; one more aborts.
    if (bytes.size() > (std::size_t{1} << 20)) {
      std::fprintf(stderr, "read_all: the input does not end\n");
      std::abort();
    }
  }
  return bytes;
}

std::string with_crlf(std::string_view text) {
  std::string wire;
  for (const char c : text) {
    // A "\r" already in the text stays, so "\r\n" becomes "\r\r\n".
    if (c == '\n') wire += '\r';
    wire += c;
  }
  return wire;
}

std::string listing(const std::vector<int>& cards) {
  std::string line;
  for (const int card : cards) {
    // Four is only the least width: the longest int takes 11 characters and the terminator, which
    // fit.
    char field[16];
    std::snprintf(field, sizeof field, "%4d", card);
    line += field;
  }
  return line + "\r\n";
}

std::vector<int> fresh_deck(int n) {
  std::vector<int> cards;
  for (int card = 1; card <= n; ++card) cards.push_back(card);
  return cards;
}

std::vector<int> out_shuffled(const std::vector<int>& cards) {
  // Rounded up, so that an odd count gives the top packet the extra card: 1 2 3 4 5 splits into 1
  // 2 3 and 4 5, and becomes 1 4 2 5 3.
  const std::size_t top = (cards.size() + 1) / 2;
  std::vector<int> next(cards.size());
  for (std::size_t i = 0; i < top; ++i) next[2 * i] = cards[i];
  for (std::size_t i = 0; top + i < cards.size(); ++i) next[2 * i + 1] = cards[top + i];
  return next;
}

std::string heading(int number) { return std::to_string(number) + kHeadingWord + "\r\n"; }

std::string cycle(int cards, int shuffles) {
  std::vector<int> deck = fresh_deck(cards);
  std::string text = kCards + kShuffles + kBefore + listing(deck);
  for (int number = 1; number <= shuffles; ++number) {
    // Each shuffle starts from the order the last one left, not from the fresh deck.
    deck = out_shuffled(deck);
    text += heading(number) + listing(deck);
  }
  return text;
}

}  // namespace faro::testing
